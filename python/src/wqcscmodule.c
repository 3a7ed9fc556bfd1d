/* SPDX-License-Identifier: BSD-3-Clause */
/* _wqcsc: the one call into wqcsc_convert that the wqcsc package needs.
 * The package works out each plane's place in the caller's arrays (shapes,
 * strides, layouts); this module takes those places, checks that they lie
 * inside the arrays they name, and converts with the GIL released. */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/arrayobject.h>

#include <stdint.h>

#include "wqcore/frame.h"

enum { kMaxPlanes = 3 };

/* One plane as the package describes it: (array, byte offset of the top
 * row from the array's data pointer, row stride, row bytes, rows). */
typedef struct {
    PyArrayObject *array;
    Py_ssize_t offset;
    Py_ssize_t stride;
    Py_ssize_t row_bytes;
    Py_ssize_t rows;
} plane_place;

/* The lowest and one past the highest byte address an array's elements
 * occupy, relative to its data pointer. */
static void array_extent(PyArrayObject *a, Py_ssize_t *lo, Py_ssize_t *hi) {
    Py_ssize_t low = 0, high = 0;
    const int nd = PyArray_NDIM(a);
    for (int i = 0; i < nd; ++i) {
        const Py_ssize_t n = PyArray_DIM(a, i), s = PyArray_STRIDE(a, i);
        if (n == 0) {
            *lo = *hi = 0;
            return;
        }
        if (s < 0)
            low += (n - 1) * s;
        else
            high += (n - 1) * s;
    }
    *lo = low;
    *hi = high + (Py_ssize_t)PyArray_ITEMSIZE(a);
}

/* Reads the planes tuple; every row must lie inside its array (the package
 * computes the places, this keeps a mistake there from becoming a stray
 * write). */
static int read_planes(PyObject *tuple, int writable, plane_place *places, int *count) {
    if (!PyTuple_Check(tuple) || PyTuple_GET_SIZE(tuple) < 1 || PyTuple_GET_SIZE(tuple) > kMaxPlanes) {
        PyErr_SetString(PyExc_TypeError, "planes: a tuple of 1 to 3 plane records");
        return -1;
    }
    *count = (int)PyTuple_GET_SIZE(tuple);
    for (int i = 0; i < *count; ++i) {
        plane_place *p = &places[i];
        PyObject *array = NULL;
        if (!PyArg_ParseTuple(PyTuple_GET_ITEM(tuple, i), "Onnnn", &array, &p->offset, &p->stride, &p->row_bytes,
                              &p->rows))
            return -1;
        if (!PyArray_Check(array)) {
            PyErr_SetString(PyExc_TypeError, "a plane record names a numpy.ndarray");
            return -1;
        }
        p->array = (PyArrayObject *)array;
        if (writable && !PyArray_ISWRITEABLE(p->array)) {
            PyErr_SetString(PyExc_ValueError, "out: the array is read-only");
            return -1;
        }
        if (p->rows > 0 && p->row_bytes > 0) {
            Py_ssize_t lo, hi;
            array_extent(p->array, &lo, &hi);
            const Py_ssize_t last = p->offset + (p->rows - 1) * p->stride;
            const Py_ssize_t first_row = p->offset < last ? p->offset : last;
            const Py_ssize_t end_row = (p->offset > last ? p->offset : last) + p->row_bytes;
            if (first_row < lo || end_row > hi) {
                PyErr_SetString(PyExc_SystemError, "wqcsc: a plane's rows lie outside its array");
                return -1;
            }
        }
    }
    return 0;
}

static void fill_frame(wqcsc_frame *f, int format, int width, int height, const plane_place *places, int count) {
    f->format = format;
    f->width = width;
    f->height = height;
    for (int i = 0; i < kMaxPlanes; ++i) {
        f->plane[i] = NULL;
        f->stride[i] = 0;
    }
    for (int i = 0; i < count; ++i) {
        f->plane[i] = (uint8_t *)PyArray_BYTES(places[i].array) + places[i].offset;
        f->stride[i] = places[i].stride;
    }
}

PyDoc_STRVAR(convert_frames_doc,
             "convert_frames(src_format, dst_format, width, height, src_planes, dst_planes,\n"
             "               matrix, range, chroma, threads, upsampling=0) -> int\n\n"
             "wqcsc_convert over plane records (array, offset, stride, row_bytes, rows);\n"
             "returns the library's result code. The GIL is released while converting.");

static PyObject *convert_frames(PyObject *self, PyObject *args) {
    (void)self;
    int src_format, dst_format, width, height, matrix, range, chroma, threads, upsampling = 0;
    PyObject *src_tuple, *dst_tuple;
    if (!PyArg_ParseTuple(args, "iiiiOOiiii|i", &src_format, &dst_format, &width, &height, &src_tuple, &dst_tuple,
                          &matrix, &range, &chroma, &threads, &upsampling))
        return NULL;
    plane_place src_places[kMaxPlanes], dst_places[kMaxPlanes];
    int src_count = 0, dst_count = 0;
    if (read_planes(src_tuple, 0, src_places, &src_count) < 0 || read_planes(dst_tuple, 1, dst_places, &dst_count) < 0)
        return NULL;
    wqcsc_frame src, dst;
    fill_frame(&src, src_format, width, height, src_places, src_count);
    fill_frame(&dst, dst_format, width, height, dst_places, dst_count);
    wqcsc_options opts = {0};
    opts.size = sizeof opts;
    opts.threads = threads;
    opts.matrix = matrix;
    opts.range = range;
    opts.chroma = chroma;
    opts.upsampling = upsampling;
    int32_t rc;
    /* The argument tuples hold the arrays (and so their memory) for the
     * length of the call. */
    Py_BEGIN_ALLOW_THREADS
    rc = wqcsc_convert(&src, &dst, &opts);
    Py_END_ALLOW_THREADS
    return PyLong_FromLong(rc);
}

static PyObject *strerror_(PyObject *self, PyObject *arg) {
    (void)self;
    const long code = PyLong_AsLong(arg);
    if (code == -1 && PyErr_Occurred()) return NULL;
    return PyUnicode_FromString(wqcsc_strerror((int32_t)code));
}

static PyObject *version_(PyObject *self, PyObject *unused) {
    (void)self;
    (void)unused;
    return PyUnicode_FromString(wqcsc_version());
}

static PyObject *kernels_(PyObject *self, PyObject *unused) {
    (void)self;
    (void)unused;
    return PyUnicode_FromString(wqcsc_kernels());
}

static PyMethodDef methods[] = {
    {"convert_frames", convert_frames, METH_VARARGS, convert_frames_doc},
    {"strerror", strerror_, METH_O, "strerror(code) -> str: wqcsc_strerror(code)."},
    {"version", version_, METH_NOARGS, "version() -> str: wqcsc_version() of the loaded library."},
    {"kernels", kernels_, METH_NOARGS, "kernels() -> str: wqcsc_kernels() of the loaded library."},
    {NULL, NULL, 0, NULL},
};

static struct PyModuleDef module = {
    PyModuleDef_HEAD_INIT,
    .m_name = "_wqcsc",
    .m_doc = "The wqcsc package's binding of libwqcore_csc.so's frame interface.",
    .m_size = -1,
    .m_methods = methods,
};

PyMODINIT_FUNC PyInit__wqcsc(void) {
    import_array();
    PyObject *m = PyModule_Create(&module);
    if (m == NULL) return NULL;
    static const struct {
        const char *name;
        long value;
    } codes[] = {
        {"OK", WQCSC_OK},
        {"E_ARGUMENT", WQCSC_E_ARGUMENT},
        {"E_FORMAT", WQCSC_E_FORMAT},
        {"E_SIZE", WQCSC_E_SIZE},
        {"E_STRIDE", WQCSC_E_STRIDE},
        {"E_OVERLAP", WQCSC_E_OVERLAP},
        {"E_OPTIONS", WQCSC_E_OPTIONS},
    };
    for (size_t i = 0; i < sizeof codes / sizeof codes[0]; ++i) {
        if (PyModule_AddIntConstant(m, codes[i].name, codes[i].value) < 0) {
            Py_DECREF(m);
            return NULL;
        }
    }
    return m;
}
