#include "platform/qt/QtTranslations.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "tests/support/TempDir.h"

namespace {

QString ButtonText(QMessageBox::StandardButton which) {
    QMessageBox box(QMessageBox::Information, "标题", "文字",
                    QMessageBox::Ok | QMessageBox::Cancel);
    return box.button(which)->text();
}

// Without the catalogues Qt's English stays and the missing files are named;
// with Qt's own folder the standard buttons speak the interface's language.
TEST(QtTranslations, StandardButtonsInChineseWhenTheCataloguesAreThere) {
    int argc = 1;
    char arg0[] = "test";
    char* argv[] = {arg0, nullptr};
    QApplication app(argc, argv);

    testsupport::TempDir empty;
    const std::vector<std::string> missing =
        platform::InstallQtTranslations(app, "zh_CN", QString::fromStdString(empty.path()));
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_EQ(missing[0], empty.path() + "/qtbase_zh_CN.qm");
    EXPECT_EQ(missing[1], empty.path() + "/qtwebengine_zh_CN.qm");
    EXPECT_EQ(ButtonText(QMessageBox::Ok), "OK");

    EXPECT_EQ(platform::InstallQtTranslations(app, "zh_CN"), std::vector<std::string>{});
    EXPECT_EQ(ButtonText(QMessageBox::Ok), "确定");
    EXPECT_EQ(ButtonText(QMessageBox::Cancel), "取消");
}

}  // namespace
