#pragma once
// The pictures of the menus, dialogs and on-screen controls: their texture records, kept for the
// parts that place them (buttons, dialogs, controls, HUD).
namespace wrendal {

struct TextureRecord;

struct InterfaceArtState {
  // screens squarer than 3:2 get smaller menu pictures
  double tempScale = 1, tempScale2 = 1;  // side buttons, play pictures: 1 and 1, or 0.7 and 0.8

  // rendered from picture assets
  TextureRecord* logo_t = nullptr;
  TextureRecord* changeskin_t = nullptr;  // main menu buttons
  TextureRecord* selectserver_t = nullptr;
  TextureRecord* gamecenter_t = nullptr;
  TextureRecord* playonline_t = nullptr;
  TextureRecord* playoffline_t = nullptr;
  TextureRecord* settings_t = nullptr;
  TextureRecord* smallSnake_t = nullptr;  // play-offline dialog
  TextureRecord* bigSnake_t = nullptr;
  TextureRecord* startWith_t = nullptr;
  TextureRecord* dontAskAgain_t = nullptr;

  // drawn by code or composed from assets
  TextureRecord* sbg_t = nullptr;  // flat panels: settings, server select, play offline
  TextureRecord* ssbg_t = nullptr;
  TextureRecord* pobg_t = nullptr;
  TextureRecord* sfa_t = nullptr;  // control modes: arrow, classic, joystick
  TextureRecord* sff_t = nullptr;
  TextureRecord* sfj_t = nullptr;
  TextureRecord* arrow_t = nullptr;  // steering arrow
  TextureRecord* next_t = nullptr;   // the green next arrow
  TextureRecord* lbg2_t = nullptr;   // menu background
  TextureRecord* minimap_t = nullptr;
  TextureRecord* boost_t = nullptr;
  TextureRecord* joystick_bg_t = nullptr;
  TextureRecord* joystick_t = nullptr;
  TextureRecord* flippa_t = nullptr;  // the move-controls hint
  TextureRecord* myloc_t = nullptr;   // own-position dot
  TextureRecord* connect_spinner_t = nullptr;
};

}  // namespace wrendal
