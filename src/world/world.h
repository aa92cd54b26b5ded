#pragma once
// World: the game world as a component of its own. It owns the world's state (WorldState: the
// entity lists and pools, the lookup tables, the camera fields, the offline game's bookkeeping)
// and the operations on it that need nothing else: making and removing entities, the tables, the
// offline game's rules, the computer snakes and the offline leaderboard.
//
// What it reads from outside: the client's random generator (given at construction), the
// frame's clock and units (a Frame, passed to the operations that take time) and the view's size.
// It draws nothing, and knows no window, menu or connection: what the screens show of it they
// read from its fields, and the shell calls its operations in the frame loop's order.
//
// What it changes: only its own fields and the records it owns. What happens in the middle of a
// step that others must answer at once (the own snake died, a pellet is to be shown) it tells
// through the small interfaces below, which its owner implements.
#include <optional>
#include <string>
#include <vector>

#include "host/random.h"
#include "world/frame.h"
#include "world/world_state.h"

namespace proto {
struct TurnMessage;
struct PreyMoveMessage;
}  // namespace proto

namespace wrendal {

// Told during updateSnakes, at the moment it happens, so that what the owner does (the score,
// the death screen) falls in the frame exactly where the death does.
struct WorldEvents {
  virtual ~WorldEvents() = default;
  virtual void ownSnakeDiedOffline() = 0;  // the own snake crashed or left the arena offline
};

// Where updateFoods puts the pellets it shows: the renderer owns the batches they go into.
struct FoodShow {
  virtual ~FoodShow() = default;
  virtual void clearMovingFood() = 0;  // the batch of growing and eaten pellets starts anew
  virtual void showMovingFood(const Food& f, double x, double y, double alpha, double scale) = 0;
  virtual void foodSettled(Food& f) = 0;  // a grown pellet joins its cell's batch
};

class World : public WorldState {
 public:
  // The tables are built here; the offline leaderboard is seeded by seedOfflineLeaderboard, so
  // the owner decides where its random draws fall.
  explicit World(host::Random& random);
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // ----- tables (world/tables.cpp, world/skin_patterns.cpp)
  void setGrowthSteps(int n);                       // setMscps: the growth curve for n steps
  int lengthScore(int parts, double fullness) const;  // the length shown to players, of sct and fam
  void setSkin(Snake& o, int skin);                 // colours, eyes, antenna of skin number `skin`

  // ----- entities (world/entities.cpp)
  // A new snake, already at the front of `snakes` and in `os`; adopts `points` (tail first).
  SnakeRef newSnake(int id, double x, double y, int skin, double heading, PointList points = {});
  void updateShownLength(Snake& o);                 // snl: after every change of sct or fam
  void sizeRefresh(Snake& o);                       // after every change of sct
  // A body point from the pool (or new) at (x, y), every field reset.
  std::unique_ptr<SnakePoint> takePoint(double x, double y);
  void startTailDying(Snake& o);                    // the oldest live point starts dying
  // New newest point at (px, py): grows sct or starts the tail dying, numbers the point from
  // cpid, tightens the body (with corrections while in view), size refresh, snl on growth,
  // lnp, ehl = 0. The caller sets fam first when the snake grew.
  SnakePoint* appendHeadPoint(Snake& o, double px, double py, bool grew);
  // The own head was corrected: the view follows the shown head and the camera ring absorbs the
  // jump from (ovx, ovy), the shown head remembered just before the correction.
  void followOwnHead(double ovx, double ovy);
  void killSnake(Snake& o);                         // dies: out of os, death fade starts
  void removeSnakeNow(Snake& o);                    // out of os and snakes at once
  void dropFromSnakes(Snake& o);                    // out of snakes; its points back to the pool
  Food* newFood(double x, double y, double size, bool fast, int colour);  // caller sets sx, sy
  void detachFood(Food& f);                         // the pellet leaves its cell batch
  void removeFood(int i);                           // swap-removal; detaches first
  Prey* newPrey(int id, double x, double y, double size, int colour, int dir, double wang, double ang,
                double sp);
  void removePrey(int i);                           // swap-removal
  int cellOf(double v) const;                       // grid cell of a coordinate
  Food* addFoodInCell(double x, double y, double size, bool fast, int colour);  // newFood + its cell

  // ----- motion that needs no input (world/snake_motion.cpp)
  void measureBodies();                 // offline: each body's box for the collision test
  void boostRamp(const Frame& frame);   // every snake's speed follows its boost wish (offline)
  void ageBodyPoints(Snake& o, const Frame& frame);  // dying tail points, point corrections
  void offlineGrowthStep(Snake& o);     // a new point per spacing travelled
  void dropBodyFood(Snake& s);          // a snake killed by a body becomes a trail of food
  // The frame's motion of every snake: turning, moving, easing what is shown, retiring dying
  // tail points, fading. Offline each head is also tested against the bodies and may grow.
  void updateSnakes(const Frame& frame, bool offline, WorldEvents& events);
  // A head that touched another body or left the arena dies (true when it did).
  bool offlineCollision(Snake& s, WorldEvents& events);
  void updatePreys(const Frame& frame);  // swim, fade in, slide into the eater
  void updateFoods(const Frame& frame, FoodShow& show);  // grow, settle, slide into the eater
  // The own snake's wanted heading from the player's wish; a desk device's wish along the
  // heading means straight on.
  void steerOwnSnake(double heading, bool eyes, bool from_desk);
  void lookAlong(double heading);       // eyesFollow: the own snake's eyes turn to the heading
  void ownSnakePosition(double& x, double& y) const;  // the own head, or the centre without one
  int ownLengthScore() const;           // the own snake's length score (final_score at death)
  // A game ends: every entity goes back to the pools and the camera starts afresh.
  void clearGame();
  // The atan2 and length tables of small vectors (at2lt, dist16t).
  void buildVectorTables();

  // ----- camera (world/camera.cpp)
  // One step of the camera for a view of half_width x half_height layout units: zoom, view ring,
  // background scroll and the boxes. The skin chooser's preview sits left of centre at zoom 1.
  // Returns the zoom the world layer takes when it changed this step.
  std::optional<double> updateCamera(double half_width, double half_height, bool skin_preview);
  void updateVisibility();              // after the camera: iiv of every snake, from the body box
  void easeBodySpacing();               // every snake's sep a step toward its wsep

  // ----- the offline game's rules (world/offline_game.cpp)
  void useOfflineArena();               // the offline arena's size, speeds and growth curve
  // A fresh offline game in an emptied world: the own snake of `parts` parts (nickname `nick`,
  // skin `skin`) at the centre, the first food around it, the made-up rank and player count.
  void startOfflineGame(int parts, const std::string& nick, int skin);
  bool insideArena(double x, double y) const;  // within gameRadius98 of the centre
  // One frame of them: food spawning, far removal, leaderboard, eating, computer snakes.
  void offlineRules(const Frame& frame);
  void spawnOfflineFood();
  void removeFarSnakes();               // computer snakes with no live point in the simulation box
  void offlineFoodPass(const Frame& frame);  // far food removal, eating, boost cost

  // ----- computer snakes (world/computer_snakes.cpp)
  void createComputerSnake(const Frame& frame);
  void steerComputerSnakes(const Frame& frame);
  bool nearAnyBody(double x, double y, double d) const;  // a live point within d on both axes
  int computerSnakeLength(int score, double r) const;   // body parts for the player's score

  // ----- offline leaderboard (world/offline_leaderboard.cpp)
  void loadFakeNames();                 // the built-in nickname list
  void seedOfflineLeaderboard();        // 50 made-up players
  int entryScore(double v) const;       // length score of a leaderboard length
  void updateOfflineLeaderboard();
  // A row with the leaderboard's look: our own row opaque, the others fading down the list, in
  // the palette colour cv.
  LeaderboardRow leaderboardRow(int place, const std::string& name, int score, int cv, bool own) const;

  // ----- the antennas' chains (world/antenna_motion.cpp), moved once a frame before drawing
  // Every chain of a snake in view, in drawing order: anchored behind the head, each node springing
  // toward a jittered point a link from the one before, the picture at the tip turning lazily
  // after the last link. A chain whose anchor is off the decoration box is let go (antenna_shown
  // false). In the skin chooser (wind) a wind blows, of phase wind_phase (fr).
  void moveAntennas(double wind_phase, bool wind);
  bool moveAntenna(Snake& o, double wind_phase, bool wind);  // one chain; false when not shown
  bool antennaShown(const Snake& o) const;   // its anchor lies in the decoration box
  void turnAntennaPicture(Snake& o);         // atba a step toward the last link's direction
  // Per at2lt entry, the angle tables' cosine and sine at its heading (angx and angy at its
  // angleIndex): a link's direction in one read instead of two that wait on each other. Made with
  // the first move once at2lt exists.
  struct Heading {
    double x, y;
  };
  std::vector<Heading> at2dir;
  // has_moving_food is set when a prey lies in the food box: drawn into the moving batch this
  // frame, which the next food pass then clears.
  void notePreyInFoodBox();
  // the camera's boxes and where a prey is shown (world/view_boxes.cpp)
  bool inBodyBox(double x, double y) const;
  bool inFoodBox(double x, double y) const;
  void preyDrawPosition(const Prey& p, double& x, double& y) const;
  void mouthPoint(const Snake& eater, double k, double& mx, double& my) const;

  // ----- what the server tells of snakes and prey (world/server_updates.cpp), applied with the
  // smoothing that keeps the drawn world from jumping. etm: how many ms we run behind the
  // server's message clock; lag_mult: the lag slow-down. A moved head or prey is pushed on by as
  // far as it has gone since the server sent it.
  void applyServerTurn(Snake& o, const proto::TurnMessage& t);
  // The head laid (x, y): the new point, then the pushed head, and the view along with the own
  // snake. fam is the new fullness when the snake grew.
  void applyServerMove(Snake& o, double x, double y, bool grew, double fam, double etm, double lag_mult);
  void applyServerTail(Snake& o, std::optional<double> fam);  // the oldest live point starts dying
  void applyServerPreyMove(Prey& p, const proto::PreyMoveMessage& m, double etm, double lag_mult);

  double random() { return random_.next(); }  // the client's generator: a real in [0, 1)

 private:
  void fillAngleTables();
  void buildEasingTables();
  void buildSkinPatterns();

  host::Random& random_;
};

}  // namespace wrendal
