#pragma once
// Main: the game controller. It owns all game state; the state is grouped by subsystem in the
// *State structs it is made of, so the game's short field names (sct, wang, gsc) read as fields of
// Main. Each operation is defined in a file of its subsystem folder, named after what it does.
#include <memory>
#include <string>

#include "filter/filter_state.h"
#include "gpu/display.h"
#include "gpu/scene.h"
#include "host/host.h"
#include "input/input_state.h"
#include "net/net_state.h"
#include "render/render_state.h"
#include "shell/shell_state.h"
#include "ui/ui_state.h"
#include "world/world_state.h"

namespace wrendal {

class App;

class Main : public ShellState, public WorldState, public NetState, public RenderState, public InputState,
             public UiState, public FilterState {
 public:
  // stage, the App object, has_ads, is_android, is_kindle, final_build
  Main(host::Host& stg, App* root_mc, bool has_ads, bool is_android, bool is_kindle, bool final_build,
       gpu::Scene& scene);
  ~Main();
  Main(const Main&) = delete;
  Main& operator=(const Main&) = delete;

  host::Host& stg;
  App* root_mc;
  gpu::Scene& scene;

  // Random real in [0, 1) from the client's seeded generator.
  double random() { return stg.random().next(); }

  // ===== shell: start-up and host bridge (shell/startup.cpp)
  bool isPhone() const;
  void rootCreated();
  void onStageActive();
  void onStageDeactivate();
  void playBgSound() {}
  void stopBgSound() {}

  // ===== shell: settings store (shell/settings_store.cpp)
  std::string getSo(const std::string& key);
  void setSo(const std::string& key, const std::string& value);
  void saveSettingsIfDue();

  // ===== shell: layers and layout (shell/layout.cpp)
  std::unique_ptr<gpu::Container> newSprite();
  void buildLayers();
  void grsz();
  void resize();
  void repositionControls();

  // ===== shell: state dump (shell/state_dump.cpp) — JSON text of the fields scripts and tests read
  std::string dumpState();

  // ===== world: frame loop (world/frame_loop.cpp)
  void onEnterFrameEvent();
  void redraw();

  // ===== world (world/*.cpp)
  // The steps the frame loop calls, in frame order. Each lives in the file of what it does.
  void steerOwnSnakeOffline();   // own snake's steering in an offline game
  void offlineRules();           // food spawning, far removal, leaderboard, eating, computer snakes
  void boostRamp();              // boost ramp of every snake (offline)
  void updateSnakes();           // motion, smoothing and fading of every snake
  void updatePreys();
  void updateFoods();
  void updateCamera();           // first step of redraw

  // ===== net (net/*.cpp)

  // ===== render (render/*.cpp)
  void buildTextures();          // every texture of the game, once, in rootCreated
  void drawWorld();              // world renderer, after the camera
  void drawHud();                // HUD renderer, last step of redraw

  // ===== input (input/*.cpp)

  // ===== ui (ui/*.cpp)
};

}  // namespace wrendal
