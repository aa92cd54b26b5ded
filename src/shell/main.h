#pragma once
// Main: the game controller. It owns all game state; the state is grouped by subsystem in the
// *State structs it is made of, so the game's short field names (sct, wang, gsc) read as fields of
// Main. Each operation is defined in a file of its subsystem folder, named after what it does.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "filter/filter_state.h"
#include "gpu/display.h"
#include "gpu/scene.h"
#include "host/host.h"
#include "host/http.h"
#include "host/svg_asset.h"
#include "input/input.h"
#include "proto/messages.h"
#include "render/hud_renderer.h"
#include "render/interface_art_state.h"
#include "render/render_state.h"
#include "render/world_renderer.h"
#include "shell/shell_state.h"
#include "ui/menus.h"
#include "world/world.h"

namespace wrendal {

class NetBridge;
class NetClient;
struct NetState;

// The game's language from a system language code: its first two letters, lower-cased.
std::string languageFromCode(const std::string& code);

class Main : public ShellState, public RenderState, public InterfaceArtState,
             public FilterState {
 public:
  // stage, has_ads, is_android, is_kindle, final_build
  Main(host::Host& stg, bool has_ads, bool is_android, bool is_kindle, bool final_build,
       gpu::Scene& scene);
  ~Main();
  Main(const Main&) = delete;
  Main& operator=(const Main&) = delete;

  host::Host& stg;
  gpu::Scene& scene;

  // ----- the world, and its fields and operations under their old names until the callers
  // use world_ itself
  World world_{stg.random()};
  static constexpr auto pi1 = World::pi1;
  static constexpr auto pi2 = World::pi2;
  static constexpr auto rfc = World::rfc;
  static constexpr auto afc = World::afc;
  static constexpr auto vfc = World::vfc;
  static constexpr auto palette_size = World::palette_size;
  static constexpr auto rrs = World::rrs;
  static constexpr auto ggs = World::ggs;
  static constexpr auto bbs = World::bbs;
  decltype(World::gameRadius)& gameRadius = world_.gameRadius;
  decltype(World::gameRadius98)& gameRadius98 = world_.gameRadius98;
  decltype(World::mscps)& mscps = world_.mscps;
  decltype(World::sector_size)& sector_size = world_.sector_size;
  decltype(World::spangdv)& spangdv = world_.spangdv;
  decltype(World::normalSpeed1)& normalSpeed1 = world_.normalSpeed1;
  decltype(World::normalSpeed2)& normalSpeed2 = world_.normalSpeed2;
  decltype(World::normalSpeed3)& normalSpeed3 = world_.normalSpeed3;
  decltype(World::mamu)& mamu = world_.mamu;
  decltype(World::mamu2)& mamu2 = world_.mamu2;
  decltype(World::cst)& cst = world_.cst;
  decltype(World::bsep)& bsep = world_.bsep;
  decltype(World::max_skin_cv)& max_skin_cv = world_.max_skin_cv;
  decltype(World::protocol_version)& protocol_version = world_.protocol_version;
  decltype(World::snakes)& snakes = world_.snakes;
  decltype(World::os)& os = world_.os;
  decltype(World::snake)& snake = world_.snake;
  decltype(World::foods)& foods = world_.foods;
  decltype(World::totalFoods)& totalFoods = world_.totalFoods;
  decltype(World::preys)& preys = world_.preys;
  decltype(World::preys_cm1)& preys_cm1 = world_.preys_cm1;
  decltype(World::points_dp)& points_dp = world_.points_dp;
  decltype(World::food_batches)& food_batches = world_.food_batches;
  decltype(World::rank)& rank = world_.rank;
  decltype(World::snake_count)& snake_count = world_.snake_count;
  decltype(World::wumsts)& wumsts = world_.wumsts;
  decltype(World::leaderboard_rows)& leaderboard_rows = world_.leaderboard_rows;
  decltype(World::leaderboard_changed)& leaderboard_changed = world_.leaderboard_changed;
  decltype(World::angx)& angx = world_.angx;
  decltype(World::angy)& angy = world_.angy;
  decltype(World::afas)& afas = world_.afas;
  decltype(World::at2lt)& at2lt = world_.at2lt;
  decltype(World::dist16t)& dist16t = world_.dist16t;
  decltype(World::pellet_pictures)& pellet_pictures = world_.pellet_pictures;
  decltype(World::has_moving_food)& has_moving_food = world_.has_moving_food;
  decltype(World::any_regenerating)& any_regenerating = world_.any_regenerating;
  decltype(World::gsc)& gsc = world_.gsc;
  decltype(World::view_xx)& view_xx = world_.view_xx;
  decltype(World::view_yy)& view_yy = world_.view_yy;
  decltype(World::lvx)& lvx = world_.lvx;
  decltype(World::lvy)& lvy = world_.lvy;
  decltype(World::fvtg)& fvtg = world_.fvtg;
  decltype(World::bgw2)& bgw2 = world_.bgw2;
  decltype(World::bgh2)& bgh2 = world_.bgh2;
  decltype(World::view_ang)& view_ang = world_.view_ang;
  decltype(World::view_dist)& view_dist = world_.view_dist;
  decltype(World::bpx1)& bpx1 = world_.bpx1;
  decltype(World::bpy1)& bpy1 = world_.bpy1;
  decltype(World::bpx2)& bpx2 = world_.bpx2;
  decltype(World::bpy2)& bpy2 = world_.bpy2;
  decltype(World::fpx1)& fpx1 = world_.fpx1;
  decltype(World::fpy1)& fpy1 = world_.fpy1;
  decltype(World::fpx2)& fpx2 = world_.fpx2;
  decltype(World::fpy2)& fpy2 = world_.fpy2;
  decltype(World::apx1)& apx1 = world_.apx1;
  decltype(World::apy1)& apy1 = world_.apy1;
  decltype(World::apx2)& apx2 = world_.apx2;
  decltype(World::apy2)& apy2 = world_.apy2;
  decltype(World::spx1)& spx1 = world_.spx1;
  decltype(World::spy1)& spy1 = world_.spy1;
  decltype(World::spx2)& spx2 = world_.spx2;
  decltype(World::spy2)& spy2 = world_.spy2;
  decltype(World::my_nick)& my_nick = world_.my_nick;
  Frame frame() const { return {currentTime, vfr, vfrb, vfrb2}; }  // this frame, as World takes it

  // Random real in [0, 1) from the client's seeded generator.
  double random() { return world_.random(); }

  // ===== shell: start-up and host bridge (shell/startup.cpp)
  bool isPhone() const;
  void rootCreated();
  gpu::SubTexture standInBackgroundTile();
  void onStageActive();
  void onStageDeactivate();
  void onHostTouch(const host::TouchEvent& e);
  void playBgSound() {}
  void stopBgSound() {}

  // ===== shell: settings store (shell/settings_store.cpp)
  std::string getSo(const std::string& key);
  void setSo(const std::string& key, const std::string& value);
  bool storedNumber(const std::string& key, long long& out);  // a stored value in plain decimal form
  void saveSettingsIfDue();
  void saveSettingsNow();  // a pending deferred save, written at once: the program is ending

  // ===== shell: layers and layout (shell/layout.cpp)
  std::unique_ptr<gpu::Container> newSprite();
  void buildLayers();
  void grsz();  // the world layer at the world's zoom
  void resize();
  void repositionControls();
  void layoutBackground(double world_zoom);  // the background quad covers the view at that zoom
  void fitMenus();         // menu_scale and the menu's own size for the stage
  // The stage changed size: laid out again exactly as a start at the new size would.
  void onStageResize();
  void layoutMenus();      // menu buttons, dialogs and text fields (the part of resize that needs no game)
  void layoutGameMenus();  // the share button and other menu parts placed once the game is built
  void fitMenuArt();       // after a resize: the menu pictures at the size the new shape draws them

  // ===== shell: state dump (shell/state_dump.cpp) — JSON text of the fields scripts and tests read
  std::string dumpState();

  // ===== shell: frame loop (shell/frame_loop.cpp)
  void onEnterFrameEvent();
  void frameTiming();        // steps 1-5 of every frame: vfr, vfrb, vfrb2, lag
  void stepGameEntry();      // the menu zooms out as a game comes into view
  void stepGameExit();       // death pause, advert, the menu zooms back in
  void applyPassage(double menuScale, double menuAlpha);
  void turnConnectSpinner(double radians);
  void stepOwnSnakeHud();    // minimap dot, own name label fade
  void redraw();
  void fadeOwnNameLabel();
  // A game ends: the connection closed, the batches and controls cleared, the world emptied.
  void resetGame();

  // ===== world (world/*.cpp), and the game's side of it (shell/world_bridge.cpp)
  // What World tells in the middle of its steps, answered by the screens and the menus.
  struct WorldBridge final : WorldEvents, FoodShow {
    explicit WorldBridge(Main& main) : m(main) {}
    void ownSnakeDiedOffline() override;
    void clearMovingFood() override;
    void showMovingFood(const Food& f, double x, double y, double alpha, double scale) override;
    void foodSettled(Food& f) override;
    Main& m;
  };
  WorldBridge world_bridge_{*this};
  // World's operations under their old names, while net/, render/ and ui/ still call them.
  void setMscps(int n) { world_.setGrowthSteps(n); }
  int lengthScore(int sct, double fam) const { return world_.lengthScore(sct, fam); }
  SnakeRef newSnake(int id, double x, double y, int skin, double heading, PointList points = {}) {
    return world_.newSnake(id, x, y, skin, heading, std::move(points));
  }
  void setSkin(Snake& o, int skin) { world_.setSkin(o, skin); }
  void snl(Snake& o) { world_.updateShownLength(o); }
  void sizeRefresh(Snake& o) { world_.sizeRefresh(o); }
  std::unique_ptr<SnakePoint> takePoint(double x, double y) { return world_.takePoint(x, y); }
  void killSnake(Snake& o) { world_.killSnake(o); }
  void removeSnakeNow(Snake& o) { world_.removeSnakeNow(o); }
  Food* newFood(double x, double y, double size, bool fast, int colour) { return world_.newFood(x, y, size, fast, colour); }
  void detachFood(Food& f) { world_.detachFood(f); }
  void removeFood(int i) { world_.removeFood(i); }
  Prey* newPrey(int id, double x, double y, double size, int colour, int dir, double wang, double ang, double sp) {
    return world_.newPrey(id, x, y, size, colour, dir, wang, ang, sp);
  }
  void removePrey(int i) { world_.removePrey(i); }
  int cellOf(double v) const { return world_.cellOf(v); }
  Food* addFoodInCell(double x, double y, double size, bool fast, int colour) {
    return world_.addFoodInCell(x, y, size, fast, colour);
  }
  bool inFoodBox(double x, double y) const { return world_.inFoodBox(x, y); }
  void preyDrawPosition(const Prey& p, double& x, double& y) const { world_.preyDrawPosition(p, x, y); }
  void updateVisibility() { world_.updateVisibility(); }
  bool inBodyBox(double x, double y) const { return world_.inBodyBox(x, y); }
  // The food's cell batches (render/food_batches.cpp).
  gpu::Image* foodImage(const Food& f);
  void stampFood(gpu::QuadBatch* batch, const Food& f, double x, double y, double alpha, double scale);
  void giveBatchCell(FoodBatch& b, int sx, int sy);
  void joinFoodBatch(Food& f);
  void upkeepFoodBatches();      // inside updateCamera: rebuild the cell batches pellets left
  void showFoodBatchesInView();  // after the camera: the batches whose cell meets the food box
  // Starting and ending a game (shell/world_bridge.cpp).
  void endSinglePlayer();        // the own snake died offline
  // The two result lines for final_score; stores it as the best score when it is one.
  void offlineResultTexts(std::string& first, std::string& second);
  void playOffline(int parts, Button* b);  // a new offline game with a snake of `parts` parts
  void showGame();               // minimap and own dot shown; the game entry transition starts
  void buildRendererTables();    // rootCreated: at2lt, dist16t
  // The steps the frame loop calls, in frame order, with this frame's values.
  void steerOwnSnakeOffline();   // own snake's steering in an offline game
  void eyesFollow(const Steering& s);     // the own snake looks where the player steers
  void updateSnakes();           // motion, smoothing and fading of every snake
  void updatePreys();
  void updateFoods();
  // First step of redraw: World's camera, then the world layer follows it; ends with the cell
  // batch upkeep.
  void updateCamera();
  void zoomWorldLayer(double zoom);  // the world layer (and the background) at the camera's zoom

  // ===== net: the NetClient component and the game's side of it (shell/net_bridge.cpp)
  std::unique_ptr<NetBridge> net_bridge_;  // what the client asks of the game
  std::unique_ptr<NetClient> net_;
  NetClient& net;
  // the client's state alone, for the readers that need no more of it (the state dump, dialogs)
  NetState& netState();
  const NetState& netState() const;
  // the connection's gates and lateness, under their old names until the callers read net's
  bool& playing;
  bool& connecting;
  bool& connected;
  bool& waiting_for_sos;
  double& sos_ready_after_mtm;
  double& start_connect_mtm;
  bool& want_close_socket;
  double& etm;
  bool& lagging;
  double& lag_mult;
  bool& wfpr;
  double& last_ping_mtm;
  // forwarders while their callers move to NetClient
  void connect();
  void cancelConnect();
  bool connectUnderWay() const;
  bool closeGameSocket();
  void resetNetGameState();
  void markGameServerTainted();
  void stepConnectWatch();
  void sendPingIfDue();
  void loadInitialData();
  // Each extra-button picture that loaded, in arrival order; the ui makes and draws the extra
  // button from the first suitable one.
  void loadedExtraButton(const host::DecodedPicture& picture);
  // Input's heading and boost wish to the server through NetClient (shell/input_bridge.cpp)
  void sendSteeringAndBoost();

  // ===== render (render/*.cpp)
  void buildTextures();          // every texture of the game, once, in rootCreated
  // texture sheets (render/texture_sheets.cpp)
  void startTextures();
  void checkSheetExistence(int n);
  // Registers bm for sheet `sheet`; `name` labels it in --export-sheets and log lines.
  TextureRecord* prepareTexture(host::Bitmap bm, int sheet = 0, const std::string& name = {});
  // Renders a picture asset at `scale` into a new bitmap and registers it.
  TextureRecord* prepareTextureFromClip(const host::Picture& pic, double scale = 1, int sheet = 0,
                                        const std::string& name = {});
  // Registers a picture by its recipe: `paint` runs in finishTextures (maybe on a worker thread, so it
  // may touch nothing of Main; text needs mainThread), and never when the cache holds the sheets.
  TextureRecord* prepareTexturePainted(std::function<host::Bitmap()> paint, int sheet = 0, const std::string& name = {},
                                       bool mainThread = false);
  // A picture asset at `scale`, as prepareTextureFromClip draws it, registered by its recipe.
  TextureRecord* prepareClipPainted(const std::string& asset, double scale, int sheet, const std::string& name);
  void finishTextures();
  // Draws the pictures registered by recipe that are not drawn yet (finishTextures does it first).
  void paintTextures();
  // The texture cache: the key of every input of the texture pass, and the hit path of finishing.
  uint64_t textureInputsKey() const;
  bool finishTexturesFromCache();
  void writeTextureCache();
  // With texture_cache_in_background: starts writing the entry (after the first frame: the first
  // call), looks whether it is written (waits for it with `wait`), then lets the sheets' pixels go
  // to the cache. Called once a frame after the frame is shown, and at the end. True when the
  // entry was written just now.
  bool pollTextureCacheWrite(bool wait);
  void buildSheetInspector();
  // interface art (render/interface_art.cpp)
  void makeInterfaceTextures();  // menu, dialog and control pictures
  void makeInterfaceImages();    // after finishTextures: the layer tree's images take their pictures
  void giveMenuPicture();        // lbg2_ii takes the menu picture, its opaque part only
  bool exportSheets(const std::string& dir);  // sheetN.png + sheets.json; false on a write error
  // An image of a record's region (no texture yet: an image that draws nothing).
  static gpu::Image imageOf(const TextureRecord* t);
  // palette and per-colour pictures (render/palette.cpp, render/per_color.cpp)
  void makeBodyTextures();       // 7 shaded discs and the glow per colour
  void makePerColorTextures();   // food and prey pellets per colour
  void makeWorldTextures();      // shadow ring, background tile, border strip
  void makeWorldImages();        // their images, after finishTextures
  // bitmap text (render/bitmap_text.cpp)
  void makeFontGlyphs();
  void makeGlyphImages();        // after finishTextures
  // drawText, the bitmap font's, comes with RenderState
  void drawWorld();              // after the camera: the antennas move, then the world renderer draws
  void drawHud();                // HUD renderer, last step of redraw; lowers the flags of what it drew
  // skins and head decorations (render/skins.cpp)
  void makeSkinTextures();       // texture pass: the 44 skin pictures, the eye disc, the antenna link
  void makeSkinImages();         // their images, after finishTextures
  // the world renderer, drawing into the layer tree's world batches (shell/render_bridge.cpp: drawWorld)
  WorldRenderer world_renderer{world_, *this, *this,
                               {moving_food_batch, snake_batch, snake_skin_batch_1, snake_skin_batch_2,
                                snake_skin_batch_3, snake_add_batch}};
  // the HUD renderer, drawing into the layer tree's HUD batches (shell/render_bridge.cpp: drawHud)
  HudRenderer hud_renderer{world_, *this, {highscore_batch, length_batch}};
  LeaderboardRow leaderboardRow(int place, const std::string& name, int score, int cv, bool own) const {
    return world_.leaderboardRow(place, name, score, cv, own);
  }

  // ===== input: the Input component and the game's side of it (shell/input_bridge.cpp)
  Input input;
  InputContext inputContext();  // the own snake as drawn, the gates, where the controls sit
  Stage stage() const;
  void buildControls();          // rootCreated: stored control settings and the in-game controls
  void flipControls();           // the flip spot was touched: the controls change sides, and it is kept
  // the host's mouse, keys and pad; the menus' part first (fullscreen, typing, Esc, Back, Start)
  void onPointer(double x, double y);  // stage pixels
  void onMouseButton(host::MouseButton b, bool down, double x, double y);
  void onHostKey(const host::KeyEvent& e);
  void onPadAxis(const std::string& axis, double v);
  void onPadButton(const std::string& button, bool down);
  // Esc and the pad's B: closes the open dialog or the skin chooser, skips the death pause, or
  // cancels a connect. False when there was nothing to back out of.
  bool escape();
  void toggleFullscreen();
  // forwarders while their callers move to Input
  void showGameControls() { input.showGameControls(inputContext()); }
  void resetControls() { input.resetControls(); }
  void animateControls() { input.animateControls(inputContext(), stage(), vfr); }
  void drawFingers() { input.drawFingers(inputContext(), stage()); }
  TouchRect touchAreaOf(const Button& b) const { return Input::touchAreaOf(b); }
  TouchRect boundsInLayout(const gpu::DisplayObject& o) const { return Input::boundsInLayout(o); }

  // ===== ui: the Menus component and the game's side of it (shell/menus_bridge.cpp)
  struct MenusBridge final : MenuHost {
    explicit MenusBridge(Main& m) : m(m) {}
    Main& m;
    GameGates gates() const override;
    void playOffline(int parts, Button* from) override;
    bool rewardedVideoReady() override;
    void showRewardedVideo() override;
    void hideBannerAd() override;
    void share(const std::string& subject, const std::string& text) override;
    void controlModeChosen(int mode) override;
    void skinChosen(int skin) override;
    std::optional<int> storedSkin() override;
    void clearWorld() override;
    void showSkinPreview() override;
    void leaveSkinPreview() override;
    void skinChooserClosed() override;
    void menusChanged() override;
  };
  MenusBridge menus_bridge{*this};
  Menus menus{stg, world_, input, net, *this, *this, menus_bridge};
  void buildMenus();  // rootCreated: the menus into the layers buildLayers made
  MenuLayout menuLayout() const;
  void stepInterfaceFades();  // extra button, boost button and fingers, skin chooser, the dialog layers
  void stepSkinChooserPreview() { menus.stepSkinChooserPreview(fr); }
  void stepPressedButtons() { menus.stepPressedButtons(frame()); }
  void stepTextLimits() { menus.stepTextLimits(jcfr); }
  void stepVictoryHide() { menus.stepVictoryHide(frame()); }
  void gameFullyShown();  // the game has faded in: nickname field out of the overlay
  // The end-of-game screen once dead_mtm and want_ad are set: logo, the two result lines, and the
  // menu back under the fading game, or, for the day's champion, the victory-message field.
  void showDeathScreen(const std::string& first_line, const std::string& second_line, bool victory = false);
  // The ending starts (dead_mtm, want_ad) and the menu comes back under the fading game, or, for
  // the day's champion, the victory-message field.
  void endingSetUp(bool victory);
  void endingScreens(bool victory);  // the part after dead_mtm and want_ad: which screen comes back
  void dumpButtons(std::vector<ButtonInfo>& out) { menus.dumpButtons(stage(), out); }
};

}  // namespace wrendal
