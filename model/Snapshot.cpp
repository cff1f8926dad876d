/*
 * Saves the scope picture as a JPEG file in the "Pic" data folder and reads JPEG data back into
 * images, running libjpeg in memory. The two unnamed helpers give libjpeg an error manager whose
 * fatal-error hook longjmps back to a setjmp in the same helper, which destroys the codec object
 * and returns false. EncodeJpeg and DecodeJpeg wrap them, moving pixels between QImage's padded
 * rows and libjpeg's packed RGB rows and freeing the malloc'd buffers. SaveSnapshot names the file
 * after the time, encodes and writes it.
 */
#include "Snapshot.h"

#include "AppPaths.h"
#include "FileAccess.h"
#include "ModelResult.h"

#include <QDir>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>

namespace {
// libjpeg reports a fatal error through error_exit, which by default ends the process; ours
// jumps back to the call that started the work.
struct TJpegError {
    // This must stay the first member: libjpeg keeps only a pointer to it, which JpegErrorExit
    // casts back to the whole struct.
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr AInfo) {
    auto* error = reinterpret_cast<TJpegError*>(AInfo->err);
    (*AInfo->err->format_message)(AInfo, error->Message);
    // libjpeg expects error_exit not to return, so control goes straight back to the helper's
    // setjmp.
    std::longjmp(error->Jump, 1);
}

// This replaces the default output, which prints warnings and traces to stderr.
void JpegSilent(j_common_ptr) {}

// Plain C data only between setjmp and longjmp: nothing here owns a destructor.
bool CompressRgb(const unsigned char* ARgb, int AWidth, int AHeight, int AQuality, unsigned char** AOut,
                 unsigned long* AOutSize, char* AMessage) {
    jpeg_compress_struct info;
    TJpegError error;
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = JpegErrorExit;
    error.Manager.output_message = JpegSilent;
    error.Message[0] = 0;
    // setjmp returns 0 when it is first called and returns nonzero after JpegErrorExit's longjmp.
    if (setjmp(error.Jump)) {
        jpeg_destroy_compress(&info);
        std::snprintf(AMessage, JMSG_LENGTH_MAX, "%s", error.Message);
        return false;
    }
    jpeg_create_compress(&info);
    // With *AOut null, jpeg_mem_dest mallocs and grows the output buffer, which the caller frees.
    jpeg_mem_dest(&info, AOut, AOutSize);
    info.image_width = JDIMENSION(AWidth);
    info.image_height = JDIMENSION(AHeight);
    info.input_components = 3;
    // This must be set before jpeg_set_defaults, because the defaults depend on the input colour
    // space.
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, AQuality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(ARgb) + size_t(info.next_scanline) * size_t(AWidth) * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

bool DecompressRgb(const unsigned char* AData, unsigned long ASize, unsigned char** ARgb, int* AWidth,
                   int* AHeight) {
    jpeg_decompress_struct info;
    TJpegError error;
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = JpegErrorExit;
    error.Manager.output_message = JpegSilent;
    // *ARgb is null or the buffer malloc'd below, so freeing it here is always valid.
    if (setjmp(error.Jump)) {
        jpeg_destroy_decompress(&info);
        std::free(*ARgb);
        *ARgb = nullptr;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, AData, ASize);
    jpeg_read_header(&info, TRUE);
    // Set between the header and the start, so grayscale data also comes out as three bytes per
    // pixel.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    *AWidth = int(info.output_width);
    *AHeight = int(info.output_height);
    *ARgb = static_cast<unsigned char*>(std::malloc(size_t(*AWidth) * size_t(*AHeight) * 3));
    // When the allocation fails, *ARgb is already null and no rows are read.
    if (!*ARgb) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = *ARgb + size_t(info.output_scanline) * size_t(*AWidth) * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}
} // namespace

bool EncodeJpeg(const QImage& AImage, int AQuality, QByteArray* AJpeg, QString* AError) {
    if (AImage.isNull()) {
        if (AError)
            *AError = QStringLiteral("empty picture");
        return false;
    }
    const QImage rgb = AImage.convertToFormat(QImage::Format_RGB888);
    // Rows of a QImage are padded to 4 bytes; the encoder wants them packed.
    QByteArray packed(qsizetype(rgb.width()) * rgb.height() * 3, Qt::Uninitialized);
    // Copying row by row drops QImage's padding: a 778-pixel row has 2334 bytes of pixels in a
    // 2336-byte line.
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(packed.data() + qsizetype(y) * rgb.width() * 3, rgb.constScanLine(y),
                    size_t(rgb.width()) * 3);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    char message[JMSG_LENGTH_MAX] = {};
    const bool ok = CompressRgb(reinterpret_cast<const unsigned char*>(packed.constData()), rgb.width(),
                                rgb.height(), AQuality, &out, &outSize, message);
    if (ok)
        *AJpeg = QByteArray(reinterpret_cast<const char*>(out), qsizetype(outSize));
    else if (AError)
        *AError = QString::fromLocal8Bit(message);
    // out is freed whether or not the encoding succeeded, and *AJpeg is left untouched on failure.
    std::free(out);
    return ok;
}

QImage DecodeJpeg(const QByteArray& AJpeg) {
    unsigned char* rgb = nullptr;
    int width = 0;
    int height = 0;
    // Empty data gives a null image without calling libjpeg.
    if (AJpeg.isEmpty() || !DecompressRgb(reinterpret_cast<const unsigned char*>(AJpeg.constData()),
                                          (unsigned long)AJpeg.size(), &rgb, &width, &height))
        return {};
    QImage image(width, height, QImage::Format_RGB888);
    // The packed rows of the decoder are spread into QImage's padded lines.
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), rgb + size_t(y) * size_t(width) * 3, size_t(width) * 3);
    std::free(rgb);
    return image;
}

QString PictureFolder() {
    const QString folder = DataFilePath(QStringLiteral("Pic"));
    // A folder that cannot be made is reported by the write into it.
    QDir().mkpath(folder);
    return folder;
}

QString SnapshotFileName(const QDateTime& ANow) {
    // Two snapshots within the same second get the same name, so the later one replaces the
    // earlier.
    return ANow.toString(QStringLiteral("yyMMdd_HHmmss")) + QStringLiteral(".jpg");
}

TSnapshotResult SaveSnapshot(const QImage& APicture, const QString& AFolder, const QDateTime& ANow) {
    TSnapshotResult result;
    // The path is set before encoding, so it is filled in even when encoding fails.
    result.Path = QDir(AFolder).filePath(SnapshotFileName(ANow));
    QByteArray jpeg;
    QString error;
    if (!EncodeJpeg(APicture, kSnapshotQuality, &jpeg, &error)) {
        result.Error = LocalText("Не удалось сжать снимок: %1", "Cannot encode the snapshot: %1").arg(error);
        return result;
    }
    // Ok() holds exactly when the text from WriteReplacing is empty.
    result.Error = WriteReplacing(result.Path, jpeg);
    return result;
}
