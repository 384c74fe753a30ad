/*
 * Builds the fixed-size about dialog: a banner, the version, three labelled rows that stay empty
 * until Fill, and two link labels. Every link carries the same placeholder href. The address
 * opened depends on which label was activated and is read from model_ at click time, so clicks
 * after Fill use the latest model. Before any Fill, model_ is default-constructed and the three
 * rows are empty.
 */
#include "client/shell/windows/TfmAbout.h"

#include <QDesktopServices>
#include <QFormLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/qt/QtText.h"

namespace shell {

namespace {

// The shown text is HTML-escaped, so a name containing < or & displays literally. The href is
// fixed, because the real address comes from the model.
QString Link(const std::string& text) {
    return "<a href=\"open\">" + platform::ToQString(text).toHtmlEscaped() + "</a>";
}

// Links are reached with Tab and opened with Enter.
void ReachableLinks(QLabel* label) {
    // Keyboard link access alone is not enough: a label takes no focus by default, so the strong
    // focus policy is what lets Tab reach it.
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setFocusPolicy(Qt::StrongFocus);
}

}  // namespace

TfmAbout::TfmAbout(const platform::TFileVersion& programVersion, QWidget* parent)
    : QDialog(parent) {
    setObjectName("fmAbout");
    setWindowTitle("关于");
    setFixedSize(422, 243);

    auto* banner = new QLabel("Quorvel 云呼叫中心", this);
    banner->setObjectName("imgBanner");
    banner->setAlignment(Qt::AlignCenter);
    banner->setMinimumHeight(60);
    banner->setStyleSheet(
        "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1d4f91, "
        "stop:1 #3f8fd2); color: white; font-size: 20px; font-weight: bold;");
    sVer_ = new QLabel("Ver " + platform::ToQString(programVersion.text()), this);
    sVer_->setObjectName("sVer");
    lbEnterpriseName_ = new QLabel(this);
    lbEnterpriseName_->setObjectName("lbEnterpriseName");
    lbAppName_ = new QLabel(this);
    lbAppName_->setObjectName("lbAppName");
    lbSales_ = new QLabel(this);
    lbSales_->setObjectName("lbSales");
    auto* account = new QLabel(Link("进入帐户中心"), this);
    account->setObjectName("sWebLabel1");
    auto* bottom = new QLabel(Link("访问服务网站"), this);
    bottom->setObjectName("sWebLabel2");

    auto* form = new QFormLayout;
    form->addRow("用户", lbEnterpriseName_);
    form->addRow("应用", lbAppName_);
    form->addRow("技术支撑", lbSales_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(banner);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(24, 4, 24, 0);
    body->addWidget(sVer_);
    body->addLayout(form);
    body->addWidget(account);
    body->addStretch();
    body->addWidget(bottom, 0, Qt::AlignRight);
    layout->addLayout(body);

    // The enterprise-name label holds plain text, not a link, so it is left out.
    for (QLabel* label : {lbAppName_, lbSales_, account, bottom})
        ReachableLinks(label);
    connect(lbAppName_, &QLabel::linkActivated, this, [this] { OpenLink(model_.AppUrl); });
    connect(lbSales_, &QLabel::linkActivated, this, [this] { OpenLink(model_.SalesUrl); });
    // The account link and the bottom link both open the account centre address.
    connect(account, &QLabel::linkActivated, this, [this] { OpenLink(model_.AccountCentreUrl); });
    connect(bottom, &QLabel::linkActivated, this, [this] { OpenLink(model_.AccountCentreUrl); });
}

void TfmAbout::Fill(const TAboutModel& model) {
    model_ = model;
    lbEnterpriseName_->setText(platform::ToQString(model.EnterpriseName));
    // An empty name leaves the label empty, so the row has no link to activate.
    lbAppName_->setText(model.AppName.empty() ? QString() : Link(model.AppName));
    lbSales_->setText(model.SalesName.empty() ? QString() : Link(model.SalesName));
    // The tooltip shows the provider's address, even when it is empty.
    lbSales_->setToolTip(platform::ToQString(model.SalesUrl));
}

void TfmAbout::OpenLink(const std::string& url) {
    // An empty address (no provider yet) opens nothing.
    if (!url.empty())
        QDesktopServices::openUrl(QUrl(platform::ToQString(url)));
}

}  // namespace shell
