// The frame loop: one call per displayed frame measures the time, runs the interface fades and the
// state gates, moves the world and draws it. Everything that moves is scaled by the frame's time.
#include <algorithm>
#include <cmath>

#include "shell/main.h"

namespace wrendal {

void Main::frameTiming() {
  // touches wait for the first eight frames
  if (ccfr < 8) ++ccfr;
  // a clock that runs backwards gives a frame of the minimum length
  currentTime = std::max(stg.nowMs(), ltm);
  // a frame counts at least 12.48 ms and at most 48 ms; the offline game runs 30 % faster
  vfr = std::clamp((currentTime - ltm) / 8.0, 1.56, 6.0);
  if (single_player) vfr *= 1.3;
  ltm = currentTime;
  // lag: the world slows down while the server's answer to our ping is overdue
  if (!choosing_skin) {
    if (!lagging && wfpr && currentTime - last_ping_mtm > 500) lagging = true;
    if (lagging) {
      lag_mult = std::max(0.01, lag_mult * 0.85);
    } else if (lag_mult < 1) {
      lag_mult = std::min(1.0, lag_mult + 0.05);
    }
  }
  // lag scaling, then the running sums and their whole ticks
  vfr *= lag_mult;
  etm *= lag_mult;
  vfr = std::min(vfr, 64.0);
  lfr = fr;
  fr += vfr;
  vfrb = int(fr) - int(lfr);
  lfr2 = fr2;
  fr2 += 2 * vfr;
  vfrb2 = int(fr2) - int(lfr2);
}

void Main::onEnterFrameEvent() {
  ++frame_count;
  frameTiming();
  if (first_frame_mtm < 0) first_frame_mtm = currentTime;
  last_vfr = vfr;

  // interface fades
  stepInterfaceFades();
  // deferred settings save
  saveSettingsIfDue();
  // paused: the fades only
  if (rendering_paused) {
    vfr = 0;
    vfrb = vfrb2 = 0;
    return;
  }
  // connection gates
  if (waiting_for_sos && currentTime > sos_ready_after_mtm && !connecting && !connected) connect();
  if (connecting && currentTime - start_connect_mtm > 2700) {
    markGameServerTainted();
    connect();
  }
  stepConnectWatch();
  // the skin chooser preview
  if (choosing_skin) stepSkinChooserPreview();
  // the host's own step
  external_oef();
  // pressed-button highlights
  stepPressedButtons();
  // text limits and the victory field's hide
  stepTextLimits();
  stepVictoryHide();
  // ping
  if (!choosing_skin && connected) sendPingIfDue();
  // menu-to-game passage
  stepGameEntry();
  // the spinner turns while connecting or passing
  if (connecting || jcfr < 1) turnConnectSpinner(vfr / 40);
  // death pause and the way back to the menu
  stepGameExit();
  // deferred close of an ended online game
  if (want_close_socket && dead_mtm == -1) {
    want_close_socket = false;
    if (closeGameSocket()) {
      connected = false;
      playing = false;
    }
    resetGame();
  }
  // own snake: minimap dot and the fading of the own name label
  stepOwnSnakeHud();
  // the network time offset decays by 0.7 % per tick
  if (!world_.etm_mults.empty()) etm *= world_.etm_mults[size_t(std::clamp(vfrb, 0, int(world_.etm_mults.size()) - 1))];
  // the world: offline rules or the online sends, then every snake
  if (!choosing_skin) {
    if (single_player) {
      steerOwnSnakeOffline();
      world_.offlineRules(frame());
      world_.boostRamp(frame());
    } else if (world_.snake) {
      sendSteeringAndBoost();
    }
    updateSnakes();
  }
  // prey and food move behind the skin chooser too
  updatePreys();
  updateFoods();
  // the frame is over: draw it
  vfr = 0;
  vfrb = 0;
  vfrb2 = 0;
  redraw();
}

void Main::stepGameEntry() {
  if (!(playing && jcfr < 1 && dead_mtm == -1)) return;
  jcfr += vfr / 100;
  if (choosing_skin) jcfr += vfr / 90;
  if (jcfr >= 1) {
    jcfr = 1;
    if (login_layer) login_layer->visible = false;
    gameFullyShown();
  }
  double j3 = jcfr * jcfr * jcfr;
  applyPassage(1 + j3, 1 - jcfr);
}

void Main::stepGameExit() {
  if (dead_mtm == -1 || currentTime - dead_mtm <= 1600) return;
  // the advert and the score report, once per death
  if (!choosing_skin && want_ad) {
    want_ad = false;
    showAd();
    reportScore(single_player, final_score);
  }
  // whole ticks, so the passage takes 280 ticks
  jcfr -= vfrb / 280.0;
  if (choosing_skin) jcfr -= vfrb / 120.0;
  // back in the menu
  if (jcfr <= 0) {
    jcfr = 0;
    dead_mtm = -1;
    playing = false;
    if (choosing_skin || single_player) resetGame();
  }
  // menu music hook (empty)
  playBgSound();
  // the menu zooms back in
  applyPassage(1 + 0.5 * std::pow(jcfr, 1.5), 1 - jcfr);
}

void Main::applyPassage(double menuScale, double menuAlpha) {
  menu_passage_scale = menuScale;
  if (login_layer) {
    login_layer->setScale(float(menuScale * menu_scale));
    login_layer->alpha = float(menuAlpha);
  }
  if (connect_spinner_ii) {
    connect_spinner_ii->setScale(float(0.6 + 0.9 * jcfr * jcfr));
    connect_spinner_ii->alpha = float((1 - jcfr) * (1 - jcfr));
  }
  menus.scaleTextHolders(menuScale * menu_scale / force_game_scale, menuAlpha);
}

void Main::turnConnectSpinner(double radians) {
  if (connect_spinner_ii) connect_spinner_ii->rotation = float(connect_spinner_ii->rotation + radians);
}

void Main::stepOwnSnakeHud() {
  if (!world_.snake) return;
  if (currentTime - locu_mtm > 1000) {
    locu_mtm = currentTime;
    double x = 0, y = 0;
    world_.ownSnakePosition(x, y);
    if (myloc_ii)
      myloc_ii->setPosition(float(47 + mmx + 37 * (x - world_.gameRadius) / world_.gameRadius),
                            float(47 + mmy + 37 * (y - world_.gameRadius) / world_.gameRadius));
  }
  fadeOwnNameLabel();
}

void Main::fadeOwnNameLabel() {
  // The own name starts to fade after 500 ticks and is gone 1000 frame units later.
  Snake& s = *world_.snake;
  if (s.na <= 0) return;
  s.fnfr += vfrb;
  if (s.fnfr > 500) s.na = std::max(0.0, s.na - vfr * 0.001);
}

void Main::redraw() {
  updateCamera();
  world_.updateVisibility();
  world_.easeBodySpacing();
  drawWorld();
  drawHud();
}

}  // namespace wrendal
