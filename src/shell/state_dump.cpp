// The state dump: a JSON picture of the game that scripts and tests read. Fields are added freely
// as the game grows; the documented ones are never renamed.
#include <nlohmann/json.hpp>

#include "net/net_state.h"
#include "shell/main.h"

namespace wrendal {

using nlohmann::json;

// Builds one JSON object from the current state of the shell, menus, input, world and connection,
// and returns it as text. Each value is read at the moment of the call, and the counters, flags
// and positions are left as they were. Things that may be absent, such as the own snake, the logo
// or a notice, appear as null instead of losing their key, so a reader can look a key up without
// first testing for it. Rectangles are converted to stage pixels so that they can be compared with
// one another.
std::string Main::dumpState() {
  json d;
  d["frame"] = frame_count;
  // A negative first_frame_mtm means no start time is set yet, and the time then reads 0.
  d["time_ms"] = first_frame_mtm < 0 ? 0.0 : currentTime - first_frame_mtm;
  d["playing"] = playing;
  d["connecting"] = connecting;
  d["connected"] = connected;
  d["notice"] = menus.notice.empty() ? json(nullptr) : json(menus.notice);
  d["single_player"] = single_player;
  d["choosing_skin"] = choosing_skin;
  d["jcfr"] = jcfr;
  d["dead_mtm"] = dead_mtm;
  d["final_score"] = final_score;
  d["control_mode"] = control_mode;
  d["flipped_controls"] = flipped_controls;
  d["lang"] = lang;
  d["my_nick"] = world_.my_nick;
  d["rank"] = world_.rank;
  d["snake_count"] = world_.snake_count;
  d["protocol_version"] = world_.protocol_version;
  d["gsc"] = world_.gsc;
  d["view_xx"] = world_.view_xx;
  d["view_yy"] = world_.view_yy;
  d["snakes"] = world_.snakes.size();
  // totalFoods and preys_cm1 hold one less than the count: -1 gives 0 here, and 4 gives 5.
  d["foods"] = world_.totalFoods + 1;
  d["preys"] = world_.preys_cm1 + 1;
  d["sos"] = netState().sos.size();
  json servers = json::array();
  for (const auto& so : netState().sos) {
    // Empty slots are left out, so this list can be shorter than the "sos" number above, which
    // counts them.
    if (!so) continue;
    servers.push_back({{"ip", so->ip}, {"po", so->po}, {"ac", so->ac}, {"clu", so->clu}, {"tainted", so->tainted}});
  }
  d["servers"] = servers;
  // Set first so that the key exists even when there is no snake to describe.
  d["own"] = nullptr;
  if (world_.snake) {
    const Snake& s = *world_.snake;
    d["own"] = {{"id", s.id},   {"xx", s.xx},   {"yy", s.yy},   {"ang", s.ang},   {"wang", s.wang},
                {"sp", s.sp},   {"sct", s.sct}, {"fam", s.fam}, {"sc", s.sc},     {"rcv", s.rcv},
                {"nick", s.nick}, {"dead", s.dead}, {"length", lengthScore(s.sct, s.fam)}};
  }
  d["window"] = {{"w", stg.stageWidth()}, {"h", stg.stageHeight()}, {"fullscreen", stg.fullscreen()}};
  d["steer_source"] = input.steer_source == SteerSource::Touch     ? "touch"
                      : input.steer_source == SteerSource::Pointer ? "pointer"
                      : input.steer_source == SteerSource::Keys    ? "keys"
                                                             : "pad";
  d["snake_wmd"] = input.snake_wmd;
  {
    // where the menu's pictures are, in stage pixels like the buttons' rects
    const double toStage = 1 / (force_game_scale > 0 ? force_game_scale : 1);
    // Layout units are divided by the game scale: at 0.5, a width of 100 becomes 200 stage pixels.
    // A scale of zero or less counts as 1.
    auto rect = [&](const gpu::DisplayObject* o) {
      if (!o) return json(nullptr);
      TouchRect r = Input::boundsInLayout(*o);
      return json::array({r.x * toStage, r.y * toStage, r.w * toStage, r.h * toStage});
    };
    d["menu"] = {{"scale", menu_scale}, {"logo", rect(logo_ii)}, {"nick", rect(menus.nick_input_mc)}};
  }
  d["rendering_paused"] = rendering_paused;
  d["vfr_last"] = last_vfr;
  d["lag_mult"] = lag_mult;
  d["layout"] = {{"force_game_scale", force_game_scale},
                 {"mww", mww},
                 {"mhh", mhh},
                 {"mww2", mww2},
                 {"mhh2", mhh2},
                 {"bsx", bsx},
                 {"bsy", bsy},
                 {"jsx", jsx},
                 {"jsy", jsy},
                 {"mmx", mmx},
                 {"mmy", mmy},
                 {"bg_tiles", bg_layer ? bg_layer->numChildren() : 0}};
  json clusters = json::object();
  for (size_t i = 0; i < netState().clus.size(); ++i) {
    if (!netState().clus[i]) continue;
    // Keyed by the slot's index as text, so a skipped slot does not shift the others: with slots 0
    // and 2 filled, the keys are "0" and "2".
    clusters[std::to_string(i)] = netState().clus[i]->ptms;
  }
  d["clusters"] = clusters;
  d["filters"] = {{"flt_a", flt_a.size()}, {"flt_g", flt_g.size()}, {"flt_w", flt_w.size()}};
  json settings = json::object();
  for (const char* key : {"control_mode", "flipped_controls", "snakercv", "best_score"}) {
    std::string v = getSo(key);
    // Stored values stay strings, numbers included; an empty one becomes null.
    settings[key] = v.empty() ? json(nullptr) : json(v);
  }
  d["settings"] = settings;
  json buttons_json = json::object();
  std::vector<ButtonInfo> infos;
  dumpButtons(infos);
  // The name is the key, so of two buttons sharing a name the later one in the list is kept.
  for (const ButtonInfo& b : infos)
    buttons_json[b.name] = {{"enabled", b.enabled}, {"visible", b.visible}, {"rect", {b.x, b.y, b.w, b.h}}};
  d["buttons"] = buttons_json;
  // Two bare strings make a JSON array, not a key with its value.
  d["final_texts"] = {menus.final_text_1, menus.final_text_2};
  json rows = json::array();
  for (const LeaderboardRow& r : world_.leaderboard_rows)
    rows.push_back({{"place", r.place}, {"name", r.name}, {"score", r.score}, {"alpha", r.alpha}, {"own", r.own}});
  d["leaderboard"] = rows;
  d["todays_longest"] = netState().victor_lines;
  d["net"] = {{"waiting_for_sos", waiting_for_sos}, {"wfpr", wfpr}, {"lagging", lagging}, {"etm", etm},
              {"want_close_socket", want_close_socket}, {"has_socket", netState().ws != nullptr},
              {"game_server", netState().gameServer ? netState().gameServer->ip + ":" + std::to_string(netState().gameServer->po) : std::string()}};
  // Keys come out in alphabetical order, not in the order set above, and a NaN or infinite number
  // is written as null.
  return d.dump(2);
}

}  // namespace wrendal
