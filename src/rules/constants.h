#pragma once
// Numbers the client's offline game and the game server agree on: angle units, easing-ring
// lengths, the palette size and the arena the offline game is played in.

namespace rules {

inline constexpr double pih = 1.5707963267948966;          // quarter turn
inline constexpr double pi1 = 3.141592653589793;           // half turn
inline constexpr double pi2 = 6.283185307179586;           // full turn
inline constexpr double pm2 = 10430.378350470453;          // radians -> angle-table index
inline constexpr double plm = 0.00009587379924285257;      // angle-table index -> radians
inline constexpr int angle_table_size = 65536;

// Lengths of the easing tables and rings.
inline constexpr int lfc = 128;  // shown length
inline constexpr int rfc = 42;   // head and prey position
inline constexpr int afc = 26;   // heading
inline constexpr int hfc = 92;   // body points
inline constexpr int vfc = 62;   // camera

inline constexpr int palette_size = 29;
inline constexpr int max_skin_cv = 43;

// Distance between consecutive body points.
inline constexpr double point_spacing = 42;

// The arena and motion values of the offline game.
namespace offline {
inline constexpr double game_radius = 21600;
inline constexpr double game_radius98 = 0.98 * 21600;
inline constexpr int sector_size = 450;
inline constexpr double spangdv = 4.8;
inline constexpr double normal_speed1 = 5.39;
inline constexpr double normal_speed2 = 0.4;
inline constexpr double normal_speed3 = 14;
inline constexpr double mamu = 0.033;
inline constexpr double mamu2 = 0.028;
inline constexpr double cst = 0.43;
inline constexpr int mscps = 411;
}  // namespace offline

}  // namespace rules
