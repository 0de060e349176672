// Resource ids shared by the resource script and the code.
#pragma once

#define IDI_SAVER 100
#define IDS_DESCRIPTION 1
#define IDD_SETTINGS 2003
