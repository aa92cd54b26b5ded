#pragma once
// Input: touches, mouse, keys and game pad in; a Steering value and a boost wish out.
//
// Reads: the host events it is handed, an InputContext (the own snake as drawn, the game gates,
// the control mode and where the controls sit), the Stage and the frame's units; nothing else.
// Changes: its own state below, the pictures of the in-game controls it is bound to (boost button
// opacity, joystick knob, arrows, the pad's focus frame), and the buttons' touch callbacks it runs.
// It asks the rest of the game for two things only: `boost_changed` when the boost wish changes,
// and what its return values say (a touch for the shell to route, a flip of the controls, Back or
// Start on the pad).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gpu/display.h"
#include "host/host.h"
#include "input/button.h"
#include "input/input_state.h"
#include "input/steering.h"
#include "input/stage.h"

namespace wrendal {

// The own snake as the controls see it.
struct OwnSnakeView {
  bool dead = false;
  double ang = 0, wang = 0;       // heading now, and the heading it wants
  double sc = 1;                  // its scale: new arrows start 39 scaled units out
  double head_x = 0, head_y = 0;  // the head as drawn, from the screen centre, layout units
  bool boost_shown = false;       // it shows as boosting: the newest arrow glows
  int arrow_color = 0;            // colour of its arrows
};

// What Input reads of the game around it, as it stands at the event.
struct InputContext {
  std::optional<OwnSnakeView> own;  // none while there is no own snake
  bool choosing_skin = false;
  bool single_player = false;       // the offline game runs
  bool connected = false;
  int control_mode = 2;             // 1 classic, 2 arrow, 3 joystick
  double gsc = 1;                   // zoom of the game world
  double bsx = 0, bsy = 0;          // boost button centre, from the screen centre
  double jsx = 0, jsy = 0;          // joystick centre
  Button* first_pad_choice = nullptr;  // what the d-pad lights first, when it can
  bool starting_up = false;         // the first frames: a touch then is left over from the launch

  // an own snake alive outside the skin chooser: the devices steer it
  bool ownSnakeSteers() const { return !choosing_skin && own && !own->dead; }
  bool inGame() const { return connected || single_player; }
};

// The in-game controls' pictures, views into the scene tree; any of them may be missing.
struct ControlPictures {
  gpu::Image* boost = nullptr;           // boost_ii
  gpu::Image* joystick_base = nullptr;   // joystick_bg_ii
  gpu::Image* joystick_knob = nullptr;   // joystick_ii
  gpu::Image* flip_hint = nullptr;       // flippa_ii
  gpu::QuadBatch* arrows = nullptr;      // arrow_batch
  gpu::QuadBatch* arrows_glow = nullptr; // arrow_add_batch
  gpu::Container* focus_parent = nullptr;  // where the pad's focus frame goes (all_layer)
};

// Host key names ("Space", "Left") compared without regard to case.
bool sameKeyName(const std::string& a, const char* b);

// What the shell does after a touch began.
enum class TouchOutcome { None, FlipControls };
// What the pad asks of the menus.
enum class PadRequest { None, Back, Start };

class Input : public InputState {
 public:
  // The boost wish changed (snake_wmd is already set): the offline own snake follows it.
  std::function<void(bool)> boost_changed = [](bool) {};

  // The controls' pictures: pivots set, hidden until a game shows them.
  void bindPictures(const ControlPictures& p);
  void showGameControls(const InputContext& c);  // which controls the control mode shows
  void resetControls();  // a new game: boost, steering touch, double tap and arrows dropped

  // --- touches, in stage pixels (touch.cpp)
  TouchOutcome touchBegin(int id, double x, double y, double now_ms, const InputContext& c, const Stage& s);
  void touchMove(int id, double x, double y, const InputContext& c, const Stage& s);
  void touchEnd(int id, double x, double y, const InputContext& c, const Stage& s);

  // --- mouse, keys and pad (desktop_input.cpp). A mouse event that works the menus comes back as a
  // touch for the shell to route like any other.
  std::optional<host::TouchEvent> pointerMoved(double x, double y, const InputContext& c);
  std::optional<host::TouchEvent> mouseButton(host::MouseButton b, bool down, double x, double y,
                                              const InputContext& c);
  void steeringKey(const host::KeyEvent& e, const InputContext& c);  // turning and boost keys only
  void padAxis(const std::string& axis, double v, const InputContext& c);
  PadRequest padButton(const std::string& button, bool down, const InputContext& c);
  void steerWith(SteerSource s);  // the device used last takes over the steering

  // --- the heading (control_modes.cpp)
  SteeringInput steeringInput(const InputContext& c, const Stage& s) const;  // what steeringFromInput is asked
  bool steeringMoved() const;  // a new heading may be wanted since it was last taken
  // The heading asked for now; remembers the steering point it came from, and leans the joystick
  // knob along it.
  Steering takeSteering(const InputContext& c, const Stage& s);
  void placeJoystickKnob(std::optional<double> lean, const InputContext& c);  // 24 units that way, or at rest
  void setAcceleration(bool on, const InputContext& c);  // the player's boost wish

  // --- once a frame
  // fades, glow, device boost; vfr: the frame units of this frame
  void animateControls(const InputContext& c, const Stage& s, double vfr);
  void drawFingers(const InputContext& c, const Stage& s);  // arrows and the pad's focus frame

  // --- touch regions of the buttons (touch_regions.cpp)
  bool setTouchRegion(Button* tgo, const TouchRect& r);
  void clearTouchRegion(Button* tgo);
  void refreshTouchRegions();  // every enabled button's region from its picture's bounds
  static TouchRect touchAreaOf(const Button& b);  // its picture's bounds grown by touch_padding
  static TouchRect boundsInLayout(const gpu::DisplayObject& o);  // layout units, top-left origin

  // --- the pad in the menus (pad_focus.cpp)
  std::vector<Button*> padReachable() const;  // enabled buttons that are drawn
  void movePadFocus(int dx, int dy, const InputContext& c);
  void padPress(const InputContext& c);  // A: the lit button is tapped
  void drawPadFocus(const Stage& s);

  // --- arrows (fingers.cpp)
  // A new arrow for a touch that began at (sx, sy) from the screen centre; it becomes cur_finger.
  Finger& addFinger(int touch_id, double sx, double sy, const InputContext& c);
  void liftFingers(std::optional<int> touch_id);  // live arrows of that touch (none: of all) fly off

  ControlPictures pictures;

 private:
  void unhandledInputDown(double x, double y, double now_ms, const InputContext& c);
  void unhandledInputUp(const InputContext& c);
  void holdBoost(unsigned bit, bool held, const InputContext& c);
  void updateDeviceBoost(const InputContext& c);
  void stepDesktopInput(const InputContext& c, const Stage& s);
};

}  // namespace wrendal
