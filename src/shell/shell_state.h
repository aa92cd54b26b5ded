#pragma once
// State of the application shell: start-up flags, hook slots, settings store, layers and layout,
// frame timing and the game-state gates of the frame loop.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gpu/display.h"

namespace wrendal {

class SettingsStore;

struct ShellState {
  // --- start-up (constructor arguments and device facts)
  bool has_ads = true;
  bool is_android = false;
  bool is_kindle = false;
  bool final_build = true;
  bool is_ios = false;
  bool is_mac = false;
  std::string lang = "en";

  int viewport_w = 0, viewport_h = 0;  // landscape full screen
  double bsep = 8.5;  // body-sprite spacing at scale 1; 6.5 on larger screens

  // --- hook slots, filled by App (each starts as a function that does nothing)
  std::function<void()> ready = [] {};
  std::function<void()> external_oef = [] {};
  std::function<void()> showAd = [] {};
  std::function<void()> hideBannerAd = [] {};
  std::function<void()> checkRewardedVideoAd = [] {};
  std::function<void()> showRewardedVideoAd = [] {};
  std::function<void()> rewardedVideoAdShown = [] {};
  std::function<void(bool, double)> reportScore = [](bool, double) {};
  std::function<void(const std::string&, const std::string&)> share = [](const std::string&, const std::string&) {};
  std::function<void(const std::vector<std::string>&)> gamtd = [](const std::vector<std::string>&) {};
  bool isGotRewardedVideoAd = false;

  // --- settings store "game"
  std::unique_ptr<SettingsStore> sso;
  double sso_lsmtm = -1;

  // --- layers (owned by the scene tree; these are views into it)
  gpu::Container* starfield = nullptr;
  gpu::Container* all_layer = nullptr;
  gpu::Container* gameholder_layer = nullptr;
  gpu::Container* bg_layer = nullptr;
  gpu::Container* game_layer = nullptr;
  gpu::Container* food_layer = nullptr;
  gpu::QuadBatch* moving_food_batch = nullptr;
  gpu::QuadBatch* snake_batch = nullptr;
  gpu::QuadBatch* snake_skin_batch_1 = nullptr;
  gpu::QuadBatch* snake_skin_batch_2 = nullptr;
  gpu::QuadBatch* snake_skin_batch_3 = nullptr;
  gpu::QuadBatch* snake_add_batch = nullptr;
  gpu::Container* stats_layer = nullptr;
  gpu::Image* minimap_ii = nullptr;
  gpu::Image* myloc_ii = nullptr;
  gpu::QuadBatch* highscore_batch = nullptr;
  gpu::QuadBatch* victor_batch = nullptr;
  gpu::QuadBatch* length_batch = nullptr;
  gpu::Image* boost_ii = nullptr;
  gpu::Image* joystick_bg_ii = nullptr;
  gpu::Image* joystick_ii = nullptr;
  gpu::Image* flippa_ii = nullptr;
  gpu::Container* login_layer = nullptr;
  gpu::Image* lbg2_ii = nullptr;
  gpu::Image* logo_ii = nullptr;
  gpu::QuadBatch* final_text_batch = nullptr;
  gpu::Container* skin_layer = nullptr;
  gpu::Container* settings_layer = nullptr;
  gpu::Container* select_server_layer = nullptr;
  gpu::Container* play_offline_layer = nullptr;
  gpu::QuadBatch* arrow_batch = nullptr;
  gpu::QuadBatch* arrow_add_batch = nullptr;
  gpu::Image* connect_spinner_ii = nullptr;  // made with the menu, in login_layer
  std::vector<gpu::Image*> bg_tiles;
  gpu::SubTexture bg_texture;  // the background tile picture; set by the texture pass
  double bg_tile_scale = 1;    // the plain stand-in tile is small and drawn enlarged

  // --- layout (layout units: the screen is 480 high)
  double force_game_scale = 1;
  double ww = 0, hh = 0, aww = 0, ahh = 0;
  double mww = 0, mhh = 0, mww2 = 0, mhh2 = 0;
  double bsx = 0, bsy = 0, jsx = 0, jsy = 0, mmx = 0, mmy = 0;
  double gsc = 1.01;
  bool built_game = false;
  int bgw = 512, bgh = 512;
  // screens squarer than 3:2 get smaller menu pictures
  bool squarish_screen = false;
  // The menu and its dialogs were made for screens at least as wide as 4:3. A narrower window
  // shows them scaled by menu_scale about the centre, laid out for menu_ww x menu_hh; otherwise
  // menu_scale is 1 and these equal mww, mhh, mww2, mhh2.
  double menu_scale = 1;
  double menu_ww = 0, menu_hh = 0, menu_ww2 = 0, menu_hh2 = 0;
  double menu_passage_scale = 1;  // the menu's swell in the passages to and from a game
  // The two stored control settings. Their meaning belongs to the touch controls; they live here
  // because the layout mirrors the controls by them.
  bool flipped_controls = false;
  int control_mode = 2;

  // --- frame timing
  double currentTime = 0;
  double ltm = 0;
  double nfctm = 0;
  double vfr = 0;
  double fr = 0, lfr = 0;
  int vfrb = 0;
  double fr2 = 0, lfr2 = 0;
  int vfrb2 = 0;
  int ccfr = 0;
  bool lagging = false;
  double lag_mult = 1;
  bool wfpr = false;
  double last_ping_mtm = 0;
  double etm = 0;
  double jcfr = 0;
  double dead_mtm = -1;
  bool want_ad = false;
  double final_score = 0;
  bool want_close_socket = false;
  double locu_mtm = 0;
  bool rendering_paused = false;
  int ip_file_timer = 0;        // the server list download waits 666 ms after start-up
  double first_frame_mtm = -1;  // clock time of the first frame
  double last_vfr = 0;          // vfr of the last frame, before it is cleared (for dumps)
  uint64_t frame_count = 0;  // frames run since the first one (for the script driver and dumps)

  // --- game-state gates (written by the online and offline games)
  bool playing = false;
  bool single_player = false;
  bool choosing_skin = false;
  bool connecting = false;
  bool connected = false;
  bool waiting_for_sos = false;
  double sos_ready_after_mtm = 0;
  double start_connect_mtm = 0;
  bool want_erase_nick_tf = false;
};

}  // namespace wrendal
