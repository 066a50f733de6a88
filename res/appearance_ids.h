#pragma once
// Resource ids of the appearance and themes subsystem (res/appearance.rc).

// The strip of fourteen 16 x 16 icons and its mask (black: opaque).
#define IDB_ICON_MASK 161
#define IDB_ICON_STRIP 162

// Questions of the loaders when a file is damaged, and the built-in theme's name.
#define IDS_THEMES_FILE_DAMAGED 149
#define IDS_APPEARANCES_FILE_DAMAGED 151
#define IDS_BUILT_IN_THEME 225

// The Themes options page, the Edit Theme and Edit Appearance dialogs and the
// Font Style dialog.
#define IDD_THEMES_PAGE 141
#define IDD_EDIT_THEME 142
#define IDD_FONT_STYLE 143
#define IDD_EDIT_APPEARANCE 160

#define IDS_THEMES_PAGE 147
#define IDS_PNG_FILTER 150
#define IDS_THEME_NAME_REQUIRED 152
#define IDS_NEW_THEME 155
// The items of the image position list, comma-separated (the family's own block).
#define IDS_IMAGE_POSITIONS 4300

// Font Style
#define IDC_STYLE_UNDERLINE 1029
#define IDC_STYLE_INVERSE 1030
#define IDC_STYLE_BOLD 1034
#define IDC_STYLE_ITALIC 1035

// Edit Theme and Edit Appearance
#define IDC_THEME_NAME 1012
#define IDC_CHOOSE_FONT 1026
#define IDC_OUTLINE_TEXT 1027
#define IDC_SHADOW_TEXT 1028
#define IDC_BROWSE_IMAGE 1031
#define IDC_IMAGE_PATH 1032
// The swatches: the nine categories from Normal to Other, then outline, shadow
// and background; Hyperlink comes last.
#define IDC_SWATCH_NORMAL 1033
#define IDC_SWATCH_ACTION 1034
#define IDC_SWATCH_JOIN 1035
#define IDC_SWATCH_PART 1036
#define IDC_SWATCH_QUIT 1037
#define IDC_SWATCH_NOTICE 1038
#define IDC_SWATCH_KICK 1039
#define IDC_SWATCH_MODE 1040
#define IDC_SWATCH_OTHER 1041
#define IDC_SWATCH_OUTLINE 1042
#define IDC_SWATCH_SHADOW 1043
#define IDC_SWATCH_BACKGROUND 1044
#define IDC_SWATCH_HYPERLINK 1046
#define IDC_IMAGE_POSITION 1047
#define IDC_POSITION_LABEL 1048

// The Themes page
#define IDC_NEW_THEME 14
#define IDC_DELETE_THEME 15
#define IDC_EDIT_THEME 16
#define IDC_THEME_SAMPLE 1016
#define IDC_THEME_LIST 1024
