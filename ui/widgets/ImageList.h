#pragma once

#include <QObject>
#include <QPixmap>

#include <functional>

// A list of same-sized pictures addressed by index, as buttons and gallery items refer to them.
// The pictures come from `image`, which may draw each when first asked for.
class ImageList : public QObject {
    Q_OBJECT

public:
    ImageList(int count, int size, std::function<QPixmap(int)> image, QObject* parent = nullptr)
        : QObject(parent), m_count(count), m_size(size), m_image(std::move(image)) {}

    int count() const { return m_count; }
    int imageSize() const { return m_size; }
    QPixmap pixmap(int index) const {
        return index >= 0 && index < m_count ? m_image(index) : QPixmap();
    }

private:
    int m_count;
    int m_size;
    std::function<QPixmap(int)> m_image;
};
