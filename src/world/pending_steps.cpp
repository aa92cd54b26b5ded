// Frame-loop steps whose subsystems have not landed yet. Each one moves to the file of what it
// does when it is built; delete it from here then.
#include "host/log.h"
#include "shell/main.h"

namespace wrendal {

void Main::stepExtraButtonFade() {}
void Main::stepSkinChooserFade() {}
void Main::stepSkinChooserPreview() {}
void Main::loadedExtraButton(const host::DecodedPicture&) {}

}  // namespace wrendal
