#pragma once
// State of the world subsystem: the world parameters, the entity lists, the lookup tables, the
// camera and the offline game's bookkeeping. Main is made of this struct; the records themselves
// are in world/entities.h.
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "rules/constants.h"
#include "world/entities.h"

namespace gpu {
class Image;
}

namespace wrendal {

// One size class of a colour's food or prey picture.
struct PelletPicture {
  gpu::Image* ii = nullptr;  // the shared image stamped into batches; null until the texture pass
  double w = 0, h = 0;
};

// The food and prey pictures of one palette colour as the world needs them. The texture pass
// fills these from the per-colour pictures it makes; until then every colour has one size class
// with the standard pellet sizes (food 70 × 70, prey 80 × 80) and no image, so the world runs
// and measures correctly and simply draws nothing.
struct ColorPellets {
  std::vector<PelletPicture> food{PelletPicture{nullptr, 70, 70}};
  std::vector<PelletPicture> prey{PelletPicture{nullptr, 80, 80}};
};

// A leaderboard row as the HUD draws it, online and offline.
struct LeaderboardRow {
  int place = 0;     // 1 at the top
  std::string name;
  int score = 0;
  double alpha = 0;
  int colour = 0;    // 0xRRGGBB
  bool own = false;
};

// A row of the offline leaderboard.
struct LeaderEntry {
  std::string n;  // name
  double v = 0;   // length in parts, fullness included
  int cv = 0;     // colour index 0..8
};

struct WorldState {
  // --- constants
  static constexpr double pih = rules::pih;  // quarter turn
  static constexpr double pi1 = rules::pi1;  // half turn
  static constexpr double pi2 = rules::pi2;  // full turn
  static constexpr double pm2 = rules::pm2;  // radians to angle-table index
  static constexpr double plm = rules::plm;  // angle-table index to radians
  static constexpr int lfc = rules::lfc;     // ring length: shown length (fls)
  static constexpr int rfc = rules::rfc;     // head and prey position corrections
  static constexpr int afc = rules::afc;     // heading corrections
  static constexpr int hfc = rules::hfc;     // body-point corrections
  static constexpr int vfc = rules::vfc;     // camera

  // --- palette: every colour index of the world points into it
  static constexpr int palette_size = rules::palette_size;
  static constexpr std::array<int, 29> rrs{192, 144, 128, 128, 238, 255, 255, 255, 224, 255, 144, 80, 255, 40, 100,
                                           120, 72,  160, 255, 56,  56,  78,  255, 101, 128, 60,  0,  217, 255};
  static constexpr std::array<int, 29> ggs{128, 153, 208, 255, 238, 160, 144, 64, 48,  255, 153, 80, 192, 136, 117,
                                           134, 84,  80,  224, 68,  68,  35,  86, 200, 132, 192, 255, 69, 64};
  static constexpr std::array<int, 29> bbs{255, 255, 208, 128, 112, 96,  144, 64, 224, 255, 255, 80, 80, 96, 255,
                                           255, 255, 255, 64,  255, 255, 192, 9,  232, 144, 72,  83, 69, 64};

  // --- world parameters (defaults until a game sets them)
  double gameRadius = 16384;             // arena radius; also the centre coordinate
  double gameRadius98 = 0.98 * 16384;    // past it a head dies and nothing new is placed
  double mscps = 0;                      // growth steps of the growth curve; set only through setMscps
  int sector_size = 480;                 // side of a food grid cell
  double spangdv = 4.8;                  // speed at which turning reaches full rate
  double normalSpeed1 = 4.25;            // base cruising speed
  double normalSpeed2 = 0.5;             // cruising speed added per unit of scale
  double normalSpeed3 = 12;              // boost (top) speed
  double mamu = 0.033;                   // snake turn rate, radians per frame unit at full rate
  double mamu2 = 0.028;                  // prey turn rate
  double cst = 0.43;                     // body tightening strength of the head-point append
  double msl = 42;                       // distance between body points
  double bsep = 8.5;                     // body-sprite spacing at scale 1; 6.5 on larger screens
  int max_skin_cv = rules::max_skin_cv;  // highest skin number
  int protocol_version = 2;              // the server's protocol level; kept across games

  // --- collections
  std::vector<SnakeRef> snakes;              // newest first; walked from the end
  std::unordered_map<int, SnakeRef> os;      // live snakes by id
  SnakeRef snake;                            // the own snake (or the skin chooser's preview)
  std::vector<FoodRef> foods;                // dense: size() == totalFoods + 1
  int totalFoods = -1;  // index of the last food; -1: none
  std::vector<PreyRef> preys;                // dense: size() == preys_cm1 + 1
  int preys_cm1 = -1;            // index of the last prey; -1: none
  SnakePointDeadpool points_dp;  // recycled body points
  std::vector<std::unique_ptr<FoodBatch>> food_batches;  // reused, never freed
  int rank = 0, snake_count = 0;  // own rank and player count for the HUD
  bool wumsts = false;        // the HUD's own length and rank text must be redrawn
  // The leaderboard as drawn (and as the state dump shows it); the HUD draws it again when
  // leaderboard_changed is set.
  std::vector<LeaderboardRow> leaderboard_rows;
  bool leaderboard_changed = false;

  // Removed foods and preys kept for reuse, so a steady world allocates nothing.
  std::vector<FoodRef> food_pool;
  std::vector<PreyRef> prey_pool;

  // --- lookup tables
  std::vector<double> angx, angy, angx4, angy4, angx6, angy6;  // cos, sin by angle index; times 4, 6
  std::array<double, lfc> lfas{};                              // easing falls from 1 to 0, one per ring
  std::array<double, rfc> rfas{};
  std::array<double, afc> afas{};
  std::array<double, hfc> hfas{};
  std::array<double, vfc> vfas{};
  std::vector<double> etm_mults;             // 80 entries
  std::vector<double> at2lt, dist16t;  // atan2 and length of small vectors; built by rootCreated
  std::vector<double> fmlts, fpsls;    // growth per food, food to reach k parts; mscps + 2049 entries
  std::vector<std::vector<int>> rbcs_pre;    // skin colour patterns by skin number 0..255
  std::vector<ColorPellets> pellet_pictures = std::vector<ColorPellets>(29);

  // --- food and prey drawing
  bool has_moving_food = false;
  bool any_regenerating = false;

  // --- camera
  double gsc = 1.01;                       // zoom of the game world, driven by the camera
  double view_xx = 0, view_yy = 0;         // world point at the screen centre
  double lvx = 0, lvy = 0;                 // the view point of the previous update
  double dgsc = 0;                         // zoom wanted for the own snake's length
  std::array<double, vfc> fvxs{}, fvys{};  // camera easing ring
  int fvpos = 0, fvtg = 0;                 // its read position and slots left
  double fvx = 0, fvy = 0;                 // camera offset taken from the ring
  double ovxx = 0, ovyy = 0;               // own shown head just before a head correction
  double bgx = 0, bgy = 0;                 // background scroll, kept within half a tile
  double bgw2 = 256, bgh2 = 256;           // half the tile size
  double view_ang = 0, view_dist = 0;      // view point seen from the arena centre (for the border)
  double bpx1 = 0, bpy1 = 0, bpx2 = 0, bpy2 = 0;  // body box
  double fpx1 = 0, fpy1 = 0, fpx2 = 0, fpy2 = 0;  // food box
  double apx1 = 0, apy1 = 0, apx2 = 0, apy2 = 0;  // decoration box
  double spx1 = 0, spy1 = 0, spx2 = 0, spy2 = 0;  // simulation box

  // --- offline game
  std::string my_nick;
  std::vector<std::string> fake_names;     // names for computer snakes
  std::vector<std::shared_ptr<LeaderEntry>> fake_top;  // made-up leaderboard, fake_me among them
  std::shared_ptr<LeaderEntry> fake_me = std::make_shared<LeaderEntry>();  // the player's own row
  double lfhsutm = 0;                      // time of the last leaderboard update
  double lcfsbtm = 0;                      // time of the last removal of far computer snakes
  double lspfmtm = 0;                      // time of the last food pass (removal, eating, boost cost)
  double last_fake_snake_creation_tm = 0;  // time of the last attempt to make a computer snake
  double allow_violence_after_tm = 0;      // no computer snake chases the player before it; kept across games
};

}  // namespace wrendal
