// A dialog of the shared frame with a close button, as the later secondary
// dialogs have it.
#pragma once

#define IDD_FRAME_PROBE 30001
#define IDC_FRAME_PROBE_TITLE 3001
#define IDC_FRAME_PROBE_LABEL 3002
