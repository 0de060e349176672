// Resource ids shared by the resource script and the code.
#pragma once

#define IDI_SAVER 100
#define IDS_DESCRIPTION 1
#define IDD_SETTINGS 2003
// The options beyond the settings dialog, opened by its "More..." button.
#define IDD_MORE_OPTIONS 2004
#define IDB_BANNER 129
// The picture shown when no chosen source gives one: a BMP file, kept as raw data.
#define IDR_BUILTIN_PICTURE 150

// Controls of the settings dialog; -1 marks those the code never addresses.
#define IDC_UNADDRESSED -1
#define IDC_BANNER 1002
#define IDC_DESKTOP_SNAPSHOT 1005
#define IDC_CURRENT_WALLPAPER 1006
#define IDC_OWN_PICTURE 1007
#define IDC_PICTURE_FILE 1008
#define IDC_BROWSE 1009
#define IDC_WAVE_SIZE 1010
#define IDC_WAVE_DEPTH 1011
#define IDC_DROP_SIZE 1012
#define IDC_DROP_WEIGHT 1013
#define IDC_SOUND_EFFECTS 1014
#define IDC_RAIN_EFFECT 1015
#define IDC_REBOUND_EFFECT 1016
#define IDC_FANCY_EFFECT 1017
#define IDC_MORE_OPTIONS 1018

// Controls of "More Options".
#define IDC_THIS_PICTURE 1101
#define IDC_PICTURE_FOLDER 1102
#define IDC_EVERY_MONITOR 1103
#define IDC_MAIN_MONITOR_ONLY 1104
#define IDC_LIGHT_ON_WATER 1105
#define IDC_FULL_DETAIL 1106
#define IDC_HALF_DETAIL 1107
// How often the folder's pictures change, and its label.
#define IDC_PICTURE_SECONDS 1110
#define IDC_PICTURE_SECONDS_LABEL 1111
// The light's strength, beside its check box.
#define IDC_LIGHT_STRENGTH 1120
