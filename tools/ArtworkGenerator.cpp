// Draws the main window's pictures and the program icon into resources/images and
// resources/icon. Run once after changing the artwork:
//     ArtworkGenerator <repository>/resources
// The window treats #FF00FF as see-through, so every written picture is read back and the run
// fails when JPEG noise produced that colour anywhere.

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {

// Matched exactly, so a neighbouring shade such as #FE00FF does not count.
const QColor SeeThrough(0xFF, 0x00, 0xFF);

// The fill is needed because a new QImage holds uninitialised pixels. RGB32 has no transparency,
// which suits the JPEG files these pictures go to.
QImage blank(int width, int height, const QColor& fill) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// Positions are offsets from the band's corner, so the drawing moves with it. The painter comes
// back with another pen, brush and font, so the caller has to set its own before drawing on.
void drawLogoBand(QPainter& painter, const QRectF& band) {
    QLinearGradient shade(band.topLeft(), band.bottomLeft());
    shade.setColorAt(0.0, QColor(0x2C, 0x33, 0x3D));
    shade.setColorAt(0.55, QColor(0x14, 0x18, 0x1E));
    shade.setColorAt(1.0, QColor(0x06, 0x07, 0x09));
    painter.setPen(QPen(QColor(0x4A, 0x55, 0x63), 1));
    painter.setBrush(shade);
    painter.drawRoundedRect(band, 10, 10);

    // Three linked nodes stand for the installation's bus devices.
    const QPointF nodes[] = {{band.left() + 34, band.top() + 30},
                             {band.left() + 62, band.top() + 66},
                             {band.left() + 90, band.top() + 30}};
    painter.setPen(QPen(QColor(0x3F, 0x9B, 0xD8), 3, Qt::SolidLine, Qt::RoundCap));
    // The links are drawn before the nodes so that the circles cover their ends.
    painter.drawLine(nodes[0], nodes[1]);
    painter.drawLine(nodes[1], nodes[2]);
    painter.setPen(Qt::NoPen);
    for (const QPointF& node : nodes) {
        // The gradient is centred in the painter's coordinates, not those of the shape, so each
        // node needs its own.
        QRadialGradient glow(node, 9);
        glow.setColorAt(0.0, QColor(0xD8, 0xF0, 0xFF));
        glow.setColorAt(1.0, QColor(0x1E, 0x6F, 0xB0));
        painter.setBrush(glow);
        painter.drawEllipse(node, 9, 9);
    }

    QFont name("DejaVu Sans");
    name.setPixelSize(40);
    name.setBold(true);
    painter.setFont(name);
    painter.setPen(QColor(0xF2, 0xF4, 0xF7));
    // The text begins at 120, clear of the last node, which reaches 90 + 9 = 99. Taking 130 off
    // the width leaves a margin of 10 at the right edge.
    const QRectF textArea(band.left() + 120, band.top() + 12, band.width() - 130, 50);
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, "Melvarin");

    QFont tagline("DejaVu Sans");
    tagline.setPixelSize(12);
    painter.setFont(tagline);
    painter.setPen(QColor(0x9A, 0xA6, 0xB4));
    painter.drawText(QRectF(band.left() + 122, band.top() + 62, band.width() - 130, 20),
                     Qt::AlignLeft | Qt::AlignVCenter, "ETS project to Kelvora import");
}

// The size and the logo band's rectangle repeat the main window's size and the place of its
// imgAbout label, so a change to either has to be made on both sides. The corners outside the
// rounded panel stay white.
QImage background() {
    QImage image = blank(413, 524, Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(QRectF(0, 0, 413, 524), 22, 22);
    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    painter.setBrush(Qt::NoBrush);
    // A pen one pixel wide is centred on its path; the inset of 0.5 puts the straight edges on
    // whole pixels and keeps the outline inside the picture.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 412, 523), 22, 22);
    drawLogoBand(painter, QRectF(24, 24, 353, 97));
    painter.setPen(QPen(QColor(0x26, 0x26, 0x26), 1));
    painter.drawLine(QPointF(24, 370), QPointF(389, 370));
    return image;
}

QImage closePicture() {
    QImage image = blank(19, 19, QColor(0xA8, 0xA8, 0xA8));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xD8, 0xD8, 0xD8), 1));
    // Light edges at the top and left with dark ones at the bottom and right make the square look
    // raised. The dark lines start at 1 so that the light ones keep their end corners; 18 is the
    // last pixel of 19.
    painter.drawLine(0, 0, 18, 0);
    painter.drawLine(0, 0, 0, 18);
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    painter.drawLine(18, 1, 18, 18);
    painter.drawLine(1, 18, 18, 18);
    painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(5, 5), QPointF(14, 14));
    painter.drawLine(QPointF(14, 5), QPointF(5, 14));
    return image;
}

// A dark rounded bar; its rim is lit from the upper left, or from the lower right when pressed.
QImage buttonFace(bool pressed) {
    // Both faces have the same size, so one can stand in for the other in the window. The area
    // around the bar is black like the panel behind it.
    QImage image = blank(280, 61, Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar(2, 2, 276, 57);
    const QColor light(0xB8, 0xC4, 0xD2);
    const QColor dark(0x18, 0x1C, 0x22);
    QLinearGradient rim(bar.topLeft(), bar.bottomRight());
    rim.setColorAt(0.0, pressed ? dark : light);
    rim.setColorAt(0.5, QColor(0x4A, 0x52, 0x5C));
    rim.setColorAt(1.0, pressed ? light : dark);
    painter.setPen(Qt::NoPen);
    painter.setBrush(rim);
    // The whole bar is painted in the rim's colours first. The face, 4 pixels smaller on each
    // side, then covers the middle and leaves just a ring visible.
    painter.drawRoundedRect(bar, 18, 18);
    const QRectF face = bar.adjusted(4, 4, -4, -4);
    QLinearGradient body(face.topLeft(), face.bottomLeft());
    body.setColorAt(0.0, pressed ? QColor(0x05, 0x05, 0x06) : QColor(0x1A, 0x1D, 0x22));
    // Pure black where the caption label, which is black, lies on the face.
    body.setColorAt(0.3, Qt::black);
    // The face runs from y = 6 to 55, so the black stretch covers about 20.7 to 40.3. The open
    // button's caption sits 174 - 153 = 21 pixels below the picture's top and is 17 high, which
    // puts it at 21 to 38, inside that stretch.
    body.setColorAt(0.7, Qt::black);
    body.setColorAt(1.0, pressed ? QColor(0x1A, 0x1D, 0x22) : QColor(0x05, 0x05, 0x06));
    painter.setBrush(body);
    painter.drawRoundedRect(face, 14, 14);
    return image;
}

QImage programIcon() {
    // Unlike the other pictures the icon needs an alpha channel, so that the corners outside the
    // rounded square stay transparent.
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x3F, 0x9B, 0xD8), 2));
    painter.setBrush(QColor(0x10, 0x13, 0x18));
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    QFont letter("DejaVu Sans");
    letter.setPixelSize(40);
    letter.setBold(true);
    painter.setFont(letter);
    painter.setPen(QColor(0xF2, 0xF4, 0xF7));
    // The rectangle is 60 high, not 64, which centres the letter 2 pixels above the middle of the
    // icon.
    painter.drawText(QRectF(0, 0, 64, 60), Qt::AlignCenter, "M");
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x3F, 0x9B, 0xD8));
    painter.drawEllipse(QPointF(50, 50), 5, 5);
    return image;
}

bool holdsSeeThroughPixel(const QImage& image) {
    // Conversion makes pixels opaque, so they can equal SeeThrough, which is opaque as well.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if (rgb.pixelColor(x, y) == SeeThrough) return true;
    return false;
}

bool write(const QImage& image, const QString& path, const char* format) {
    // Quality 95 keeps JPEG losses small but not zero, while PNG loses nothing.
    if (!image.save(path, format, 95)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    // The file is read back from disk because the compression noise exists only there, not in the
    // image in memory. A file that fails this check stays where it was written.
    if (holdsSeeThroughPixel(QImage(path))) {
        std::fprintf(stderr, "%s holds the see-through colour #FF00FF\n", qPrintable(path));
        return false;
    }
    std::printf("wrote %s\n", qPrintable(path));
    return true;
}

}  // namespace

// Returns 0 when the pictures are written, 1 when a folder or picture fails and 2 for a wrong
// number of arguments.
int main(int argc, char** argv) {
    // Has to happen before the application object is created, since that is when Qt picks its
    // platform. The offscreen platform lets the tool run without a display; a value already set by
    // the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Drawing text needs Qt's font system, which works only while an application object exists.
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    const QDir resources(QString::fromLocal8Bit(argv[1]));
    // mkpath also succeeds when the folder is already there, so the tool can be run again over
    // existing pictures.
    if (!resources.mkpath("images") || !resources.mkpath("icon")) {
        std::fprintf(stderr, "cannot create the picture folders\n");
        return 1;
    }
    // The chain stops at the first failure: later pictures are then neither drawn nor written,
    // while those before it remain on disk.
    const bool written =
        write(background(), resources.filePath("images/background.jpg"), "JPG") &&
        write(closePicture(), resources.filePath("images/close.jpg"), "JPG") &&
        write(buttonFace(false), resources.filePath("images/button.jpg"), "JPG") &&
        write(buttonFace(true), resources.filePath("images/buttonPressed.jpg"), "JPG") &&
        write(programIcon(), resources.filePath("icon/Melvarin.png"), "PNG");
    return written ? 0 : 1;
}
