#include "shell/main.h"
#include "shell/settings_store.h"

namespace wrendal {

Main::Main(host::Host& stg_, App* root, bool has_ads_, bool is_android_, bool is_kindle_, bool final_build_,
           gpu::Scene& scene_)
    : stg(stg_), root_mc(root), scene(scene_) {
  has_ads = has_ads_;
  is_android = is_android_;
  is_kindle = is_kindle_;
  final_build = final_build_;
}

Main::~Main() = default;

}  // namespace wrendal
