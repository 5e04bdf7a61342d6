#pragma once

#include <QPushButton>

namespace qv {

// A link on the home panel: white icon and label on light blue; a click opens `url` in the
// system's browser, and a browser that cannot be opened changes nothing on screen.
class LinkButton : public QPushButton
{
    Q_OBJECT
public:
    LinkButton(const QString &label, const QString &iconPath, const QString &url, QWidget *parent = nullptr);

    QString url() const { return m_url; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int kRadius = 8;
    static constexpr int kPaddingLeft = 14;
    static constexpr int kIconGap = 6;

    void openUrl();

    QString m_url;
};

} // namespace qv
