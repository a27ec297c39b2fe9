#pragma once

#include <QList>
#include <QObject>
#include <QPixmap>

// A list of same-sized pictures addressed by index, as buttons and gallery items refer to them.
class ImageList : public QObject {
    Q_OBJECT

public:
    ImageList(const QList<QPixmap>& images, int size, QObject* parent = nullptr)
        : QObject(parent), m_images(images), m_size(size) {}

    int count() const { return int(m_images.size()); }
    int imageSize() const { return m_size; }
    QPixmap pixmap(int index) const {
        return index >= 0 && index < m_images.size() ? m_images.at(index) : QPixmap();
    }

private:
    QList<QPixmap> m_images;
    int m_size;
};
