// A one-line label that asks for its preferred width and gives way when space is short: down to
// its whole text, or, where it may cut the text, to a few characters and an ellipsis. A cut text
// stays whole in the tip and in the accessible name.
#pragma once

#include <QLabel>

namespace webhost {

class ShrinkingLabel : public QLabel {
  public:
    enum class Cut { Never, WithEllipsis };

    explicit ShrinkingLabel(QWidget* parent, Cut cut = Cut::WithEllipsis, int preferredWidth = 0);

    void SetFullText(const QString& text);
    const QString& FullText() const { return full_; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    int Overhead() const;
    int TextWidth(const QString& text) const;  // with what the label adds around it
    void Fit();

    Cut cut_;
    int preferredWidth_;
    QString full_;
};

}  // namespace webhost
