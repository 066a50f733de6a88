#pragma once
// Resource ids of the appearance and themes subsystem (res/appearance.rc).

// The strip of fourteen 16 x 16 icons and its mask (black: opaque).
#define IDB_ICON_MASK 161
#define IDB_ICON_STRIP 162

// Questions of the loaders when a file is damaged, and the built-in theme's name.
#define IDS_THEMES_FILE_DAMAGED 149
#define IDS_APPEARANCES_FILE_DAMAGED 151
#define IDS_BUILT_IN_THEME 225
