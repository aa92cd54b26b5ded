#pragma once
// The pictures of the menus, dialogs and on-screen controls: their texture records, kept for the
// parts that place them (buttons, dialogs, controls, HUD).
namespace wrendal {

struct TextureRecord;

struct InterfaceArtState {
  // screens squarer than 3:2 get smaller menu pictures
  double tempScale = 1, tempScale2 = 1;

  // rendered from picture assets
  TextureRecord* logo_t = nullptr;
  TextureRecord* changeskin_t = nullptr;
  TextureRecord* selectserver_t = nullptr;
  TextureRecord* gamecenter_t = nullptr;
  TextureRecord* playonline_t = nullptr;
  TextureRecord* playoffline_t = nullptr;
  TextureRecord* settings_t = nullptr;
  TextureRecord* smallSnake_t = nullptr;
  TextureRecord* bigSnake_t = nullptr;
  TextureRecord* startWith_t = nullptr;
  TextureRecord* dontAskAgain_t = nullptr;

  // drawn by code or composed from assets
  TextureRecord* sbg_t = nullptr;
  TextureRecord* ssbg_t = nullptr;
  TextureRecord* pobg_t = nullptr;
  TextureRecord* sfa_t = nullptr;
  TextureRecord* sff_t = nullptr;
  TextureRecord* sfj_t = nullptr;
  TextureRecord* arrow_t = nullptr;
  TextureRecord* next_t = nullptr;
  TextureRecord* lbg2_t = nullptr;
  TextureRecord* minimap_t = nullptr;
  TextureRecord* boost_t = nullptr;
  TextureRecord* joystick_bg_t = nullptr;
  TextureRecord* joystick_t = nullptr;
  TextureRecord* flippa_t = nullptr;
  TextureRecord* myloc_t = nullptr;
  TextureRecord* connect_spinner_t = nullptr;
};

}  // namespace wrendal
