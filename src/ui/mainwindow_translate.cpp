#include "ui/mainwindow.h"

// Text services and the translation run.
namespace verbolo {

void TfrmMain::XMethodMenuClick() {}
void TfrmMain::Xmethod2001Click() {}
void TfrmMain::VelociGenMenuClick() {}
void TfrmMain::TransBtnClick() {}
void TfrmMain::CancelRunningTranslation() {}

} // namespace verbolo

namespace verbolo {
void TfrmMain::SetTransportProxy(const QString&) {}
}
