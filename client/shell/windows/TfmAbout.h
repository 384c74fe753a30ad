// The about window "关于": the version after "Ver", the enterprise, its
// application and the provider, with their links.
#pragma once

#include <QDialog>

#include "client/shell/login/AboutModel.h"

class QLabel;

namespace shell {

class TfmAbout : public QDialog {
  public:
    explicit TfmAbout(const platform::TFileVersion& programVersion, QWidget* parent = nullptr);

    // Fills the enterprise, application and provider from the model.
    void Fill(const TAboutModel& model);

  private:
    void OpenLink(const std::string& url);

    TAboutModel model_;
    QLabel* sVer_;
    QLabel* lbEnterpriseName_;
    QLabel* lbAppName_;
    QLabel* lbSales_;
};

}  // namespace shell
