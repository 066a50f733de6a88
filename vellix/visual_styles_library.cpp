/*
 * Supplies the file name that the visual_styles constructor passes to LoadLibraryA.
 */
#include "vellix/theme_frame.h"

namespace vellix {

const char visual_styles_library[] = "UxTheme.dll";

} // namespace vellix
