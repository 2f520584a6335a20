#include "ui/mainwindow.h"

// Result export and program launches.
namespace verbolo {

void TfrmMain::HelpBtnClick() {}
void TfrmMain::ObBtnClick() {}

} // namespace verbolo

namespace verbolo {
QString TfrmMain::TargetCharset() const { return {}; }
}
