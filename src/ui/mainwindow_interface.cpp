#include "ui/mainwindow.h"

// Options, interface languages, about box and help links.
namespace verbolo {

void TfrmMain::ranslate2Click() {}
void TfrmMain::Network1Click() {}
void TfrmMain::ProxySettings1Click() {}
void TfrmMain::English1Click() {}
void TfrmMain::French1Click() {}
void TfrmMain::Spanish1Click() {}
void TfrmMain::German1Click() {}
void TfrmMain::Italian1Click() {}
void TfrmMain::Portuguese1Click() {}
void TfrmMain::Japanese1Click() {}
void TfrmMain::Chinese1Click() {}
void TfrmMain::About1Click() {}
void TfrmMain::Manual1Click() {}
void TfrmMain::Update1Click() {}
void TfrmMain::Homepage1Click() {}

} // namespace verbolo

namespace verbolo {
bool TfrmMain::ApplyInterfaceLanguage(const QString&) { return false; }
}
