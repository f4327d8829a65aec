// Writes the broken MPO files of the broken-file corpus and the seed corpus of
// mpo_reader_fuzzer. The files are committed; run this again after changing it:
//   <build>/bin/mpo_corpus_generator tests/data/broken tests/fuzz/mpo_reader
#include "mpo_builder.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

namespace {

using namespace mpo_testing;

bool write(const QDir& dir, const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <broken-corpus-dir> <seed-dir>\n", argv[0]);
        return 2;
    }
    // Finds the image plugins (JPEG) the way a program does.
    QCoreApplication application(argc, argv);
    const QDir broken(QString::fromLocal8Bit(argv[1]));
    const QDir seeds(QString::fromLocal8Bit(argv[2]));
    if (!QDir().mkpath(broken.path()) || !QDir().mkpath(seeds.path()))
        return 1;

    // Small images keep the committed files at a few hundred bytes.
    const QByteArray left = solidJpeg(Qt::red, QSize(16, 16));
    const QByteArray right = solidJpeg(Qt::blue, QSize(16, 16));
    const QByteArray good = buildMpo(left, right);
    const QByteArray plain = buildMpo(left, right, {.index = false});

    bool ok = write(seeds, QStringLiteral("little_endian.mpo"), good) &&
              write(seeds, QStringLiteral("big_endian.mpo"), buildMpo(left, right, {.bigEndian = true})) &&
              write(seeds, QStringLiteral("no_index.mpo"), plain) &&
              write(seeds, QStringLiteral("thumbnail.mpo"),
                    buildMpo(jpegWithThumbnail(left, solidJpeg(Qt::green, QSize(8, 8))), right));

    ok = ok && write(broken, QStringLiteral("mpo_truncated.mpo"), good.first(good.size() * 3 / 4)) &&
         write(broken, QStringLiteral("mpo_truncated_no_index.mpo"), plain.first(plain.size() - 40)) &&
         write(broken, QStringLiteral("mpo_bad_offset.mpo"),
               buildMpo(left, right, {.secondOffsetShift = 100000})) &&
         write(broken, QStringLiteral("mpo_offset_not_at_image.mpo"),
               buildMpo(left, right, {.secondOffsetShift = -7})) &&
         write(broken, QStringLiteral("mpo_one_image.mpo"), buildMpo(left, right, {.listedImages = 1})) &&
         write(broken, QStringLiteral("mpo_index_cut.mpo"), good.first(30));
    return ok ? 0 : 1;
}
