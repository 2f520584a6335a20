#include "ui/mainwindow.h"

// The web view.
namespace verbolo {

void TfrmMain::SpeedButton5Click() {}
void TfrmMain::TextBtnClick() {}
void TfrmMain::GoBtnClick() {}
void TfrmMain::URLsSelect() {}
void TfrmMain::HomeBtnClick() {}
void TfrmMain::ReTranBtnClick() {}
void TfrmMain::ChangeBtnClick() {}
void TfrmMain::CBServerSelect() {}
void TfrmMain::BackBtnClick() {}
void TfrmMain::ForwardBtnClick() {}
void TfrmMain::StopBtnClick() {}
void TfrmMain::RefreshBtnClick() {}
void TfrmMain::WebBrowser1DocumentComplete() {}
void TfrmMain::LayoutWebView() {}
void TfrmMain::GoToAddress() {}
void TfrmMain::InitSiteBases() {}

} // namespace verbolo

namespace verbolo {
void TfrmMain::URLsKeyDown(int) {}
void TfrmMain::WebBrowser1BeforeNavigate2(const QString&, bool) {}
void TfrmMain::WebBrowser1ProgressChange(int, int) {}
}
