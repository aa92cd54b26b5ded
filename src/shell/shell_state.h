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
  bool has_ads = true;      // adverts are shown at all
  bool is_android = false;  // the host reported Android
  bool is_kindle = false;   // an Amazon device (never set here)
  bool final_build = true;  // a release build: no sheet inspector
  bool is_ios = false;      // not Android: true on desktop too
  bool is_mac = false;      // a Mac: no activate/deactivate handling
  std::string lang = "en";  // first two letters of the system language, lower case


  // --- hook slots, filled by App (each starts as a function that does nothing)
  std::function<void()> ready = [] {};         // takes the load screen down
  std::function<void()> external_oef = [] {};  // the host's own once-a-frame step
  std::function<void()> showAd = [] {};        // interstitial if one is ready, and the banner
  std::function<void()> hideBannerAd = [] {};
  std::function<void()> checkRewardedVideoAd = [] {};  // sets isGotRewardedVideoAd
  std::function<void()> showRewardedVideoAd = [] {};
  std::function<void()> rewardedVideoAdShown = [] {};                   // a rewarded video ran to its end
  std::function<void(bool, double)> reportScore = [](bool, double) {};  // single_player, final_score
  std::function<void(const std::string&, const std::string&)> share = [](const std::string&, const std::string&) {};
  // the lines of the initial-data file
  std::function<void(const std::vector<std::string>&)> gamtd = [](const std::vector<std::string>&) {};
  bool isGotRewardedVideoAd = false;  // a rewarded video is ready (checkRewardedVideoAd)

  // --- settings store "game"
  std::unique_ptr<SettingsStore> sso;  // null when the store could not be opened
  double sso_lsmtm = -1;               // time of the first unsaved write; -1: all saved

  // --- layers (owned by the scene tree; these are views into it)
  gpu::Container* starfield = nullptr;           // the scene root, scaled by 1 / force_game_scale
  gpu::Container* all_layer = nullptr;           // origin at the screen centre
  gpu::Container* gameholder_layer = nullptr;    // scaled by the world zoom gsc
  gpu::Container* bg_layer = nullptr;            // background tiles; its position is the scroll
  gpu::Container* game_layer = nullptr;          // at minus the view centre
  gpu::Container* food_layer = nullptr;          // one batch per food grid cell
  gpu::QuadBatch* moving_food_batch = nullptr;   // food in flight
  gpu::QuadBatch* snake_batch = nullptr;         // bodies, antennas, eyes
  gpu::QuadBatch* snake_skin_batch_1 = nullptr;  // antenna pictures of skins 0-15 (sheet 2)
  gpu::QuadBatch* snake_skin_batch_2 = nullptr;  // skins 16-31 (sheet 3)
  gpu::QuadBatch* snake_skin_batch_3 = nullptr;  // skins 32-43 (sheet 4)
  gpu::QuadBatch* snake_add_batch = nullptr;     // additive glow of boosting snakes
  gpu::Container* stats_layer = nullptr;         // HUD and controls
  gpu::Image* minimap_ii = nullptr;              // the minimap disc
  gpu::Image* myloc_ii = nullptr;                // own-position dot on the minimap
  gpu::QuadBatch* highscore_batch = nullptr;     // leaderboard rows
  gpu::QuadBatch* victor_batch = nullptr;        // today's longest snake and its message
  gpu::QuadBatch* length_batch = nullptr;        // own length and rank
  gpu::Image* boost_ii = nullptr;                // boost button
  gpu::Image* joystick_bg_ii = nullptr;          // joystick base
  gpu::Image* joystick_ii = nullptr;             // joystick knob
  gpu::Image* flippa_ii = nullptr;               // the "Move controls" hint
  gpu::Container* login_layer = nullptr;         // the main menu
  gpu::Image* lbg2_ii = nullptr;                 // menu background picture
  gpu::Image* logo_ii = nullptr;
  gpu::QuadBatch* final_text_batch = nullptr;  // the death texts
  gpu::Container* skin_layer = nullptr;        // skin chooser buttons
  gpu::Container* settings_layer = nullptr;
  gpu::Container* select_server_layer = nullptr;
  gpu::Container* play_offline_layer = nullptr;
  gpu::QuadBatch* arrow_batch = nullptr;      // steering arrows of arrow mode
  gpu::QuadBatch* arrow_add_batch = nullptr;  // their additive glow
  gpu::Image* connect_spinner_ii = nullptr;  // made with the menu, in login_layer
  gpu::Image* bg_ii = nullptr;  // the background: one quad over the view, the tile repeated across it
  gpu::SubTexture bg_texture;   // the background tile's region of its sheet; set by the texture pass
  // The tile's 512 × 512 period as a repeating texture of its own, cut from the sheet.
  std::shared_ptr<gpu::Texture> bg_tile_texture;
  double bg_tile_scale = 1;     // the plain stand-in tile is small and drawn enlarged

  // --- layout (layout units: the screen is 480 high; positions are from the screen centre)
  double force_game_scale = 1;                                  // 480 / stage height (pixels to layout units)
  double ww = 0, hh = 0, aww = 0, ahh = 0;                      // stage in layout units; aww, ahh in pixels
  double mww = 0, mhh = 0, mww2 = 0, mhh2 = 0;                  // ww, hh rounded up; their halves rounded up
  double bsx = 0, bsy = 0, jsx = 0, jsy = 0, mmx = 0, mmy = 0;  // boost, joystick centres; minimap top-left
  bool built_game = false;                                      // rootCreated is done; parts of resize wait
  int bgw = 512, bgh = 512;                                     // background tile size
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
  double currentTime = 0;          // clock time of this frame, ms
  double ltm = 0;                  // currentTime of the previous frame
  double vfr = 0;                  // frame units (8 ms) of this frame, clamped, lag-scaled; 0 between frames
  double fr = 0, lfr = 0;          // running sum of vfr, and its value before this frame
  int vfrb = 0;                    // whole ticks of fr crossed in this frame; 0 between frames
  double fr2 = 0, lfr2 = 0;        // the same at twice the rate
  int vfrb2 = 0;                   // whole ticks of fr2 in this frame
  int ccfr = 0;                    // frames run, stopping at 8; touches wait for it
  double jcfr = 0;                 // menu-to-game passage: 0 menu, 1 game fully shown
  double dead_mtm = -1;            // when the own snake died; -1 while not dying (-1 itself is kept as -2)
  bool want_ad = false;            // an advert is due when the death pause ends
  double final_score = 0;          // length score at death
  double locu_mtm = 0;             // when the minimap dot last moved
  bool rendering_paused = false;   // the app is in the background: fades only, no drawing
  int ip_file_timer = 0;        // the server list download waits 666 ms after start-up
  double first_frame_mtm = -1;  // clock time of the first frame
  double last_vfr = 0;          // vfr of the last frame, before it is cleared (for dumps)
  uint64_t frame_count = 0;  // frames run since the first one (for the script driver and dumps)

  // --- game-state gates (written by the online and offline games)
  bool single_player = false;  // the offline game is running
  bool choosing_skin = false;
  bool want_erase_nick_tf = false;  // empty the nickname field once the game has faded in
};

}  // namespace wrendal
