// The settings dialog "vez设置": loads and saves section BizAgent through the
// settings model. Shown modally, with or without its close button.
#pragma once

#include <QDialog>

#include "client/shell/login/SettingsModel.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace shell {

// The help page behind "如何设置区域和电话线路?".
inline constexpr char kSetupHelpUrl[] = "http://127.0.0.1:8081/Dadud/faq/Ruheshezhis.php";

class TfmSetup : public QDialog {
  public:
    explicit TfmSetup(QWidget* parent = nullptr);

    // Fills the controls from the configuration.
    void LoadSettings();
    // The first run shows no close button and cannot be left but by saving.
    void SetCloseButton(bool withClose);
    // "保存设置": true when everything was written and the dialog closed.
    bool SaveSettings();

    TSetupValues Values() const;
    void SetValues(const TSetupValues& v);

    // Closing (Escape, the close button) writes nothing; the first run refuses it.
    void reject() override;

  private:
    void UpdateExtensionControls();

    QLineEdit* sEMyCityCode_;
    QLineEdit* sELocTelLength_;
    QRadioButton* sRBDirLine_;
    QRadioButton* sRBExtLine_;
    QLineEdit* sEExtLength_;
    QComboBox* sCombPrefix_;
    QComboBox* sCombCIDPrefix_;
    QCheckBox* cbPopCalllout_;
    QCheckBox* cbAutoLogin_;
    QCheckBox* cbLog_;
    bool withClose_ = true;
};

}  // namespace shell
