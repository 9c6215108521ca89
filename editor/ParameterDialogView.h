#pragma once
// Draws parameter dialogs (editor/CInputDialog.h) with Dear ImGui: each row's controls at
// the rectangles its widget gives, the buttons where the layout puts them, the colour
// and file choosers as popups over the dialog.
class CInputDialog;

// Draws the dialog while it is shown; its window is sized by its layout.
void DrawInputDialog(CInputDialog& dialog);
