// For the library build whose visual-styles library can never load.
#include "vellix/theme_frame.h"

namespace vellix {

const char visual_styles_library[] = "VellixTestNoVisualStyles.dll";

} // namespace vellix
