// Main's construction, rootCreated and the host bridge (device kind, pause and resume).
#include <algorithm>
#include <cctype>

#include "base/log.h"
#include "net/net_client.h"
#include "shell/main.h"
#include "shell/net_bridge.h"
#include "shell/settings_store.h"
#include "world/entities.h"

namespace wrendal {

namespace {
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
}  // namespace

std::string languageFromCode(const std::string& code) {
  std::string l = code.substr(0, 2);
  for (auto& c : l) c = char(std::tolower(static_cast<unsigned char>(c)));
  return l;
}

Main::Main(host::Host& stg_, bool has_ads_, bool is_android_, bool is_kindle_, bool final_build_,
           gpu::Scene& scene_)
    : stg(stg_),
      scene(scene_),
      net_bridge_(std::make_unique<NetBridge>(*this)),
      net_(std::make_unique<NetClient>(stg, world_, *net_bridge_, *this)),
      net(*net_),
      playing(net.playing),
      connecting(net.connecting),
      connected(net.connected),
      waiting_for_sos(net.waiting_for_sos),
      sos_ready_after_mtm(net.sos_ready_after_mtm),
      start_connect_mtm(net.start_connect_mtm),
      want_close_socket(net.want_close_socket),
      etm(net.etm),
      lagging(net.lagging),
      lag_mult(net.lag_mult),
      wfpr(net.wfpr),
      last_ping_mtm(net.last_ping_mtm) {
  // collections exist as members; the frame clock starts now
  ltm = stg.nowMs();
  // hook slots start as functions that do nothing (ShellState's defaults)
  // the game's language
  lang = languageFromCode(stg.languageCode());
  // the made-up leaderboard
  world_.seedOfflineLeaderboard();
  // the constructor's arguments and the body spacing
  has_ads = has_ads_;
  is_android = is_android_;
  is_kindle = is_kindle_;
  final_build = final_build_;
  is_ios = !is_android && !is_kindle;
  net.device = NetDevice{is_android, is_ios, is_kindle};
  if (!isPhone()) world_.bsep = 6.5;
  // a device without working storage behaves like a fresh installation
  sso = SettingsStore::open(stg.dataDir(), "game");
  if (!sso) base::logf("settings: store \"game\" could not be opened; settings will not be kept");
  // a Mac is known by its version string
  is_mac = startsWith(stg.versionString(), "MAC");
  // touches are delivered through the host's touch sink
  stg.onTouch = [this](const host::TouchEvent& e) { onHostTouch(e); };
  // a desk has a mouse, keys and maybe a pad (input/desktop_input.cpp)
  stg.onPointer = [this](double x, double y) { onPointer(x, y); };
  stg.onMouseButton = [this](host::MouseButton b, bool down, double x, double y) { onMouseButton(b, down, x, y); };
  stg.onKey = [this](const host::KeyEvent& e) { onHostKey(e); };
  stg.onPadAxis = [this](const std::string& a, double v) { onPadAxis(a, v); };
  stg.onPadButton = [this](const std::string& b, bool down) { onPadButton(b, down); };
  // the offline own snake boosts as the player wishes
  input.boost_changed = [this](bool on) {
    if (single_player && world_.snake) world_.snake->accelerating = on;
  };
  stg.onStageResize = [this] { onStageResize(); };
  // text fields are drawn by the host overlay; built with the menus
  // activation events and keep-awake, except on a Mac
  if (!is_mac) {
    stg.onActivate = [this] { onStageActive(); };
    stg.onDeactivate = [this] { onStageDeactivate(); };
    stg.keepAwake(true);
  }
  // the scene calls rootCreated once its root exists
  scene.onRootCreated = [this] { rootCreated(); };
  // word lists and extra buttons now, the server list after 666 ms
  net.loadWordFilters();
  net.loadExtraButtons();
  net.sos_fetch_in_flight = true;  // from now: the request below is as good as made
  ip_file_timer = stg.setTimeout(666, [this] { net.loadIPfile(); });
}

Main::~Main() {
  // a cache entry being written finishes first: the writer reads the sheets
  pollTextureCacheWrite(true);
  // The host outlives Main in tests; leave no callbacks into a dead object behind.
  stg.timers().cancel(ip_file_timer);
  stg.onTouch = nullptr;
  stg.onActivate = nullptr;
  stg.onDeactivate = nullptr;
  stg.onKey = nullptr;
  stg.onText = nullptr;
  stg.onPointer = nullptr;
  stg.onMouseButton = nullptr;
  stg.onPadAxis = nullptr;
  stg.onPadButton = nullptr;
  stg.onStageResize = nullptr;
  scene.onRootCreated = nullptr;
  scene.onEnterFrame = nullptr;
}

gpu::SubTexture Main::standInBackgroundTile() {
  // A dark grid, so the arena reads as a floor even before the real tile exists.
  constexpr int n = 64;
  std::vector<uint32_t> px(n * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      bool line = x == 0 || y == 0;
      uint32_t v = line ? 0x30 : 0x14 + (x + y) / 16;
      px[y * n + x] = 0xFF000000u | (v / 2 << 16) | (v / 2 << 8) | v;
    }
  base::logf("textures: no background tile; using a plain stand-in");
  return gpu::SubTexture(std::make_shared<gpu::Texture>(n, n, std::move(px), false));
}

bool Main::isPhone() const {
  double dpi = stg.dpi();
  if (dpi <= 0) return false;
  return std::max(stg.fullScreenWidth(), stg.fullScreenHeight()) / dpi < 7;
}

void Main::rootCreated() {
  ready();
  starfield = scene.root();
  starfield->alpha = 0.999f;
  scene.start();

  buildLayers();
  buildRendererTables();
  buildTextures();
  if (!bg_texture.valid() || !bg_tile_texture) {
    bg_texture = standInBackgroundTile();
    bg_tile_texture = bg_texture.texture;
    bg_tile_texture->setRepeat(true);
    bg_tile_scale = double(bgw) / bg_texture.w;
  }
  buildControls();
  buildMenus();

  resize();
  scene.onEnterFrame = [this] { onEnterFrameEvent(); };
  built_game = true;
  resize();
}

void Main::onStageActive() {
  rendering_paused = false;
  scene.start();
}

void Main::onStageDeactivate() {
  rendering_paused = true;
  scene.stop();
}

void Main::onHostTouch(const host::TouchEvent& e) {
  switch (e.phase) {
    case host::TouchPhase::Begin:
      if (e.id != host::kMouseTouchId) input.steerWith(SteerSource::Touch);
      // the text fields float above the scene: a touch focuses the one it lands on
      menus.touchTextFields(e.x, e.y);
      if (input.touchBegin(e.id, e.x, e.y, stg.nowMs(), inputContext(), stage()) ==
          TouchOutcome::FlipControls)
        flipControls();
      break;
    case host::TouchPhase::Move:
      input.touchMove(e.id, e.x, e.y, inputContext(), stage());
      break;
    case host::TouchPhase::End:
      input.touchEnd(e.id, e.x, e.y, inputContext(), stage());
      break;
  }
}

}  // namespace wrendal
