/*
 * Keeps a zlib stream and its output buffer in one heap object, which the owner's deleter ends and
 * frees. Data goes in over one or more calls, and what the buffer holds is handed on before it is
 * filled again.
 */
#include "format/deflate.h"

#include <new>
#include <zlib.h>

struct deflation {
	z_stream z;
	unsigned char out[16 * 1024];
};

static void end_deflation(deflation *stream)
{
	deflateEnd(&stream->z);
	delete stream;
}

deflation_owner make_deflation(int level)
{
	deflation *stream = new (std::nothrow) deflation{};
	if (stream == nullptr)
		return { nullptr, end_deflation };
	if (deflateInit2(&stream->z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
	    Z_OK) {
		// No deflateEnd here: the stream was not set up.
		delete stream;
		return { nullptr, end_deflation };
	}
	return { stream, end_deflation };
}

bool deflate_more(deflation *stream, const void *bytes, std::size_t size, bool finish,
    const std::function<bool(const void *out, std::size_t size)> &out)
{
	z_stream &z = stream->z;
	z.next_in = static_cast<Bytef *>(const_cast<void *>(bytes));
	z.avail_in = static_cast<uInt>(size);
	for (;;) {
		z.next_out = stream->out;
		z.avail_out = sizeof stream->out;
		const int status = deflate(&z, finish ? Z_FINISH : Z_NO_FLUSH);
		if (status == Z_STREAM_ERROR)
			return false;
		const std::size_t made = sizeof stream->out - z.avail_out;
		if (made > 0 && !out(stream->out, made))
			return false;
		// Room left in the buffer shows that zlib has no more output waiting; when finishing, only
		// Z_STREAM_END shows that the end is written.
		if (finish ? status == Z_STREAM_END : z.avail_in == 0 && z.avail_out > 0)
			return true;
	}
}
