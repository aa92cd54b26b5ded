#pragma once
// Menus: the login screen and main menu, the dialogs over it (play offline, settings, select
// server), the skin chooser, the extra button, the two text fields, the buttons and the ending
// screens.
//
// Reads: the layers it is given (MenuLayers), the interface art and the bitmap font, the MenuLayout and Frame it is
// handed, and the game's gates as MenuHost reports them at the moment a button acts.
// Changes: its own state (UiState), the pictures and text of its layers, Input's list of buttons,
// and, for the skin chooser's preview, the own snake in World.
// Play online, Cancel and Esc while connecting go to the NetClient itself; what else it asks of the
// game (a new offline game, a setting kept, the skin preview shown, an advert, a share) goes
// through MenuHost, which the shell implements.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gpu/display.h"
#include "host/host.h"
#include "input/stage.h"
#include "render/bitmap_font.h"
#include "ui/ui_state.h"
#include "world/frame.h"

namespace host {
struct DecodedPicture;
class TcpService;
}  // namespace host

namespace wrendal {

class Input;
class NetClient;
class World;
struct InterfaceArtState;

// What the menus read of the game when a button acts or a screen changes.
struct GameGates {
  bool playing = false;
  bool single_player = false;  // the offline game runs
  bool choosing_skin = false;
  double dead_mtm = -1;        // when the own snake died; -1 while no ending runs
  double jcfr = 0;             // menu-to-game passage: 0 menu, 1 game fully shown
  double final_score = 0;      // length score at death
  int control_mode = 2;        // 1 classic, 2 arrow, 3 joystick
  bool has_app_store = false;  // an Android or Kindle device: the rate button has a store page
};

// What the menus ask of the game around them. Each request is named for what happened.
class MenuHost {
 public:
  virtual GameGates gates() const = 0;
  virtual void playOffline(int parts, Button* from) = 0;  // a new offline game of `parts` parts
  virtual bool rewardedVideoReady() = 0;
  virtual void showRewardedVideo() = 0;  // rewardedVideoShown follows when it ran to its end
  virtual void hideBannerAd() = 0;
  virtual void share(const std::string& subject, const std::string& text) = 0;
  virtual void controlModeChosen(int mode) = 0;  // steer this way now, and keep it
  virtual void skinChosen(int skin) = 0;         // keep it ("snakercv")
  virtual std::optional<int> storedSkin() = 0;
  // The skin chooser borrows the game: an empty world first, then the preview shown as a game
  // with no HUD, the passage back to the menu, and the world emptied once the chooser is gone.
  virtual void clearWorld() = 0;
  virtual void showSkinPreview() = 0;
  virtual void leaveSkinPreview() = 0;
  virtual void skinChooserClosed() = 0;
  virtual void menusChanged() = 0;  // a button joined the menu: lay the screen out again

 protected:
  ~MenuHost() = default;
};

// The scene's layers the menus draw into; views into the tree, any may be missing.
struct MenuLayers {
  gpu::Container* root = nullptr;           // starfield: the text fields' overlay goes on top of it
  gpu::Container* login = nullptr;          // login_layer
  gpu::Image* logo = nullptr;               // logo_ii
  gpu::QuadBatch* final_text = nullptr;     // final_text_batch
  gpu::Container* skin = nullptr;           // skin_layer
  gpu::Container* settings = nullptr;       // settings_layer
  gpu::Container* select_server = nullptr;  // select_server_layer
  gpu::Container* play_offline = nullptr;   // play_offline_layer
};

// The sizes the menus are placed by (layout units, from the screen centre).
struct MenuLayout {
  double force_game_scale = 1;      // stage pixels to layout units
  double ww = 0, hh = 0;            // the stage in layout units
  double menu_scale = 1;            // a narrow screen shows the menu scaled down by this
  double menu_ww = 0, menu_hh = 0;  // the size the menu is laid out for
  double menu_ww2 = 0;              // half of menu_ww, rounded up
  double menu_passage_scale = 1;    // the passages' swell
};

class Menus : public UiState {
 public:
  Menus(host::Host& stg, World& world, Input& input, NetClient& net, const InterfaceArtState& art, BitmapFont& font,
        MenuHost& host);
  ~Menus();
  Menus(const Menus&) = delete;
  Menus& operator=(const Menus&) = delete;

  // rootCreated: the text fields, the login screen, the dialogs, all into `layers`
  void build(const MenuLayers& layers, double force_game_scale, bool squarish_screen);
  gpu::Image* connectSpinner() const { return connect_spinner_; }  // connect_spinner_ii, made by build

  // ----- placing (resize)
  void layout(const MenuLayout& l);            // buttons, dialogs and text holders
  void layoutAfterBuild(const MenuLayout& l);  // the share button, placed once the game is built
  void fitArt();  // after a resize: the menu pictures at the size the screen's shape now draws them
  void setOverlayScale(double force_game_scale);

  // ----- once a frame
  void stepExtraButtonFade(const Frame& f);
  void stepSkinChooserFade(const Frame& f);
  void stepDialogFades(const Frame& f);
  void stepPressedButtons(const Frame& f);
  void stepSkinChooserPreview(double fr);  // fr: the running sum of frame units
  void stepTextLimits(double jcfr);        // victory message to 140, nickname to 24 while the menu shows
  void stepVictoryHide(const Frame& f);
  // The game has faded in: the nickname field leaves the overlay, emptied when asked.
  void gameFullyShown(bool erase_nickname);
  void scaleTextHolders(double scale, double alpha);

  // ----- buttons (ui/buttons.cpp)
  void makeBtn(Button& b);
  // An image button: `tex` at `scale` in `layer`. A texture-less SubTexture with a size still
  // gives the button its touch area; it then draws nothing.
  void makeImageBtn(Button& b, const char* name, gpu::Container* layer, const gpu::SubTexture& tex, double scale = 0.5);
  // A text button: a rounded gradient bar with a bitmap-font caption (set b.name first).
  void makeTextBtn(Button& b, gpu::Container* layer, const std::string& caption, uint32_t text_colour = 0xFFFFFF,
                   double text_size = 21, uint32_t top_colour = 0x76DCA1, uint32_t bottom_colour = 0x387155,
                   double height = 52, double text_margin = 35, double caption_offset = 0);
  void enableBtn(Button& b);
  void disableBtn(Button& b);  // a held button lets go without a click
  void killBtn(Button& b);
  static std::unique_ptr<gpu::Container> newSprite();  // a holder that takes no touches itself
  static gpu::DisplayObject* btnView(Button& b);       // what screens move and show: holder, or the picture
  static void setBtnVisible(Button& b, bool v);
  static void setBtnAlpha(Button& b, double a);
  void dumpButtons(const Stage& stage, std::vector<ButtonInfo>& out);

  // ----- login screen and main menu (ui/login_screen.cpp)
  void clickPlayOnline();
  void clickPlayOffline();
  void clickSelectServer();
  void clickRate();
  std::string reviewUrl() const;  // the store's review page for this device; "" where there is none
  // A game starts from the menu: the menu buttons are disabled and the spinner shows at 0.6.
  void menuToGame();
  bool offlineStartBlocked() const;  // the settings or the server-select dialog is shown
  // The menu buttons (the extra one too) shown or hidden, enabled or not; their opacity.
  void setMenuButtons(bool visible, bool enabled);
  void setMenuButtonsAlpha(double a);
  // The short message under the play buttons; "" takes it away.
  void showNotice(const std::string& text);
  void showCancelConnect(bool shown);
  // Esc and the pad's B: closes the open dialog or the skin chooser. False when none was open.
  bool backOut();

  // ----- text fields (ui/text_fields.cpp)
  std::string nicknameText();  // the field's text as it stands ("Nickname" when left empty)
  void releaseTextFocus();     // takes the keyboard focus away (closes an on-screen keyboard)
  // Touch begin: a field under the touch takes the focus, any other loses it.
  void touchTextFields(double stage_x, double stage_y);
  void onTextKey(const std::string& name);
  void onTextInput(const std::string& text);
  host::TextField* focusedField();  // the field being typed into, or null
  void addToOverlay(gpu::Container* holder);
  void removeFromOverlay(gpu::Container* holder);
  bool inOverlay(const gpu::Container* holder) const;

  // ----- dialogs
  void pickControlMode(int mode);
  void clickSettingsOk();
  void clickSkinOk();
  void rewardedVideoShown();  // a rewarded video ran to its end: the big offline start
  // Each extra-button picture that loaded, in arrival order; the first suitable one becomes the
  // extra button.
  void loadedExtraButton(const host::DecodedPicture& picture);

  // ----- end of a game (ui/ending.cpp)
  // The end-of-game texts: the two result lines under a smaller logo (endingScreens follows).
  void showDeathScreen(const std::string& first_line, const std::string& second_line);
  // Which screen comes back under the fading game: the menu, or, for the day's champion, the
  // victory-message field. True when the menu came back (an online game's socket may close).
  bool endingScreens(bool victory);
  // The victory message went out (or can no longer): its field fades out and the menu back in.
  void victoryMessageDone();
  void clickShare();
  void clickSaveMessage();

  // The parts the server-select and play-offline dialogs share with the menus.
  host::Host& stg;
  World& world;
  NetClient& net;
  const InterfaceArtState& art;
  BitmapFont& font;  // every text of the menus
  MenuHost& host;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);  // expires with the menus

 private:
  void buildTextFields(double force_game_scale);
  void buildLoginScreen(bool squarish_screen);
  void buildDialogs();
  void buildSettingsDialog();
  void buildSelectServerDialog();
  void buildPlayOfflineDialog();
  void buildSkinChooser();
  void layoutDialogs(const MenuLayout& l);
  void fadeDialog(bool& shown, bool& hiding, double& fade, gpu::Container* layer, DialogHooks& hooks, double vfr);
  void clickSettings();
  void showControlModeChoice();  // the current mode's picture at full opacity, the others faint
  void clickChangeSkin();
  void stepSkin(int by);  // the preview snake's skin, by one either way, wrapping
  void clickExtraButton();
  void updateTextFields();

  Input& input_;
  MenuLayers layers_;
  gpu::Image* connect_spinner_ = nullptr;
  bool squarish_screen_ = false;
};

}  // namespace wrendal
