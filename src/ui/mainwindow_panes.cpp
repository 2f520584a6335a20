#include "ui/mainwindow.h"

// Panes and editing commands.
namespace verbolo {

void TfrmMain::OpenBtnClick() {}
void TfrmMain::SaveBtnClick() {}
void TfrmMain::Print1Click() {}
void TfrmMain::SpeedButton2Click() {}
void TfrmMain::PrinterSetup1Click() {}
void TfrmMain::Undo2Click() {}
void TfrmMain::Redo2Click() {}
void TfrmMain::Clear1Click() {}
void TfrmMain::Copy2Click() {}
void TfrmMain::Paste2Click() {}
void TfrmMain::Cut2Click() {}
void TfrmMain::SelectAll2Click() {}
void TfrmMain::Find1Click() {}
void TfrmMain::Replace1Click() {}
void TfrmMain::AutoWrap1Click() {}
void TfrmMain::PopMenuPopup() {}
void TfrmMain::ClearBtnClick() {}
void TfrmMain::BitBtn6Click() {}
void TfrmMain::FontBtnClick() {}
void TfrmMain::BoldBtnClick() {}
void TfrmMain::ItalicBtnClick() {}
void TfrmMain::UnderlineBtnClick() {}
void TfrmMain::LeftBtnClick() {}
void TfrmMain::CentreBtnClick() {}
void TfrmMain::RightBtnClick() {}
void TfrmMain::SpeedButton1Click() {}
void TfrmMain::FindDialog1Find() {}
void TfrmMain::ReplaceDialog1Replace() {}

} // namespace verbolo
