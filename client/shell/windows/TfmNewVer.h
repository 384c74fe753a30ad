// The new-version window "版本升级提示": a small topmost tool window at the
// bottom right of the work area that keeps the last announcing document.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

namespace shell {

class TfmNewVer : public QWidget {
  public:
    explicit TfmNewVer(QWidget* parent = nullptr);

    // Keeps the document and shows the window without blocking.
    void ShowDocument(const std::string& document);
    const std::string& Document() const { return document_; }

    std::function<void(const std::string&)> OnUpgrade;  // "升级新版本"

  protected:
    void moveEvent(QMoveEvent* event) override;

  private:
    void PlaceAtBottomRight();

    std::string document_;
    QSize placedFrame_;
};

}  // namespace shell
