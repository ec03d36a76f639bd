/*
 * Decodes a picture file through Qt's image reader into a Surface that is built aside and moved
 * into out only after the load succeeded.
 */
#include "platform/PictureFiles.h"

#include <QImage>
#include <QString>

#include "platform/Surface.h"

namespace plat {

bool LoadPictureFile(const std::string& path, Surface& out) {
  QImage image;
  if (!image.load(QString::fromStdString(path))) return false;
  image = image.convertToFormat(QImage::Format_RGB32);
  Surface s(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    // RGB32 pixels carry 0xFF in the top byte; the mask clears it so every Pixel keeps the
    // 0x00RRGGBB form.
    for (int x = 0; x < image.width(); ++x) s.At(x, y) = line[x] & 0x00FFFFFFu;
  }
  out = std::move(s);
  return true;
}

}  // namespace plat
