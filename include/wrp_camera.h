/*
 * wrp_camera: fisheye camera frames corrected to any view, through
 * precomputed lookup maps.
 *
 * A handle is created for the largest output it will ever produce (all of
 * its memory is taken there). WRPC_Configure then checks a source geometry,
 * an output geometry, a lens, a view and a sampling rule, and builds the
 * maps; WRPC_Correct turns any number of frames (YUV, grey or RGB, 8 or
 * 10 to 16 bits, see the formats below) into the view by table lookup alone. The library starts no threads, keeps no global
 * state, prints nothing and allocates nothing after WRPC_Create.
 *
 * Every function that can fail returns an int32 status: WRPC_OK (0) or a
 * negative WRPC_ERR_* code; WRPC_StatusName() and WRPC_StatusMessage() turn
 * it into text. A refused WRPC_Configure or WRPC_Prepare leaves the handle
 * exactly as it was. Every record has a defaults initialiser; no field has a
 * sentinel value.
 *
 * Conventions
 *   - Pixel i of any plane covers [i, i+1): the centre of output luma pixel
 *     (x, y) is (x + 0.5, y + 0.5).
 *   - Chroma is computed at its own sites and sampled from the source's
 *     chroma plane at chroma resolution (see the pixel formats): any output
 *     size works, odd ones too.
 *   - Angles are in degrees. Axes: x right, y down, z forward. A positive yaw
 *     turns the view right, a positive pitch up, a positive roll turns the
 *     picture clockwise; roll is applied first, then pitch, then yaw. These
 *     are the conventions of FFmpeg's v360 filter.
 *   - A ray that misses the image circle, lies beyond the lens's field of
 *     view or falls outside the source frame shows the fill colour; nothing
 *     folds back.
 *
 * Threads: any number of threads may correct frames (or bands of rows)
 * through one configured handle at once. WRPC_BuildRows may run on several
 * threads at once for disjoint bands. Nothing may correct through a handle
 * while it is configured, prepared or built.
 *
 * Live re-aiming (double buffer): keep two handles, `shown` and `idle`.
 * While frames flow through `shown`, WRPC_Prepare `idle` with the new view
 * and build its maps, whole or as bands on worker threads (WRPC_BuildRows,
 * see WRPC_BandRows); once every band is built, swap the two pointers
 * between frames. The next frame is corrected through the new view, and no
 * frame waits for a build.
 */
#ifndef WRP_CAMERA_H
#define WRP_CAMERA_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) || defined(__CYGWIN__)
#  if defined(WRPC_BUILDING_DLL)
#    define WRPC_API __declspec(dllexport)
#  elif defined(WRPC_STATIC)
#    define WRPC_API
#  else
#    define WRPC_API __declspec(dllimport)
#  endif
#  define WRPC_CALL __cdecl
#else
#  if defined(WRPC_BUILDING_DLL)
#    define WRPC_API __attribute__((visibility("default")))
#  else
#    define WRPC_API
#  endif
#  define WRPC_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Limits ------------------------------------------------------------ */
/* The largest width or height of a source, an output and a capacity:
 * bilinear positions are worked in int32 with 10 bits of fraction. */
#define WRPC_MAX_SIDE 2097152     /* 2^21 */
/* The largest capacity in pixels (width x height): its maps then take at most
 * 1.7 GB, and every index into them fits int32. A source is limited by its
 * offsets instead (WRPC_ERR_OFFSET_RANGE). */
#define WRPC_MAX_AREA 134217728   /* 2^27, e.g. 16384 x 8192 */

/* ---- Status codes ------------------------------------------------------ */
#define WRPC_OK                            0
#define WRPC_ERR_NULL                    (-1)  /* a required pointer is null */
#define WRPC_ERR_HEAP                    (-2)  /* the heap refused the handle's memory */
#define WRPC_ERR_CAPACITY                (-3)  /* capacity not positive, a side beyond WRPC_MAX_SIDE or
                                                  an area beyond WRPC_MAX_AREA */
#define WRPC_ERR_FORMAT                  (-4)  /* unknown format, source and output formats differ,
                                                  or a frame's format differs from the configured one */
#define WRPC_ERR_STRIDE                  (-5)  /* a stride shorter than its row, source U and V strides
                                                  differ (4:4:4: any two source strides), or an odd
                                                  NV12/NV21/NV16 source chroma stride */
#define WRPC_ERR_SIZE                    (-6)  /* a source or output width or height not positive
                                                  (a bilinear source: below 3) or beyond WRPC_MAX_SIDE */
#define WRPC_ERR_OUTPUT_EXCEEDS_CAPACITY (-7)  /* output width or height beyond the capacity */
#define WRPC_ERR_OFFSET_RANGE            (-8)  /* a source offset does not fit int32 (or is INT32_MIN) */
#define WRPC_ERR_LENS                    (-9)  /* unknown lens projection */
#define WRPC_ERR_NOT_FINITE             (-10)  /* a NaN or infinite angle, field of view, position or coefficient */
#define WRPC_ERR_LENS_FIELD_OF_VIEW     (-11)  /* lens field of view not in (0, 360), orthographic beyond 180,
                                                  or beyond what the model's parameters can project */
#define WRPC_ERR_RADIUS                 (-12)  /* image circle radius not positive */
#define WRPC_ERR_FOCAL_LENGTH           (-13)  /* fx or fy not positive (the calibrated models) */
#define WRPC_ERR_DISTORTION             (-14)  /* the projected radius not increasing over the field of view
                                                  (Kannala-Brandt, radial distortion, polynomial) */
#define WRPC_ERR_VIEW                   (-15)  /* unknown view kind or mount; for WRPC_VIEW_MODE a mode outside
                                                  0..17 or a view point too far from the centre */
#define WRPC_ERR_VIEW_FIELD_OF_VIEW     (-16)  /* view field of view out of its range (see WRPCView) */
#define WRPC_ERR_SAMPLING               (-17)  /* unknown interpolation or antialiasing, a fill value
                                                  outside the format's range, bilinear asked of a
                                                  WRPC_VIEW_MODE view, or antialiasing of a mode
                                                  view or a layout */
#define WRPC_ERR_GEOMETRY_MISMATCH      (-18)  /* a frame's size or source strides differ from the configured ones */
#define WRPC_ERR_ROWS                   (-19)  /* a band outside the output, starting on an odd row, or of odd
                                                  height without ending at the last row */
#define WRPC_ERR_NOT_CONFIGURED         (-20)  /* the handle has not been configured or prepared */
#define WRPC_ERR_ELEVATION              (-21)  /* the view's elevation out of its range (see WRPCView) */
#define WRPC_ERR_NO_CIRCLE              (-22)  /* WRPC_DetectCircle found no image circle in the frames */
#define WRPC_ERR_LENS_PARAMETERS        (-23)  /* a lens model's parameter outside its valid set (see WRPCLens) */
#define WRPC_ERR_LAYOUT                 (-24)  /* a layout of no views or more than WRPC_MAX_VIEWS, a view
                                                  index outside it, or a rectangle that is empty, leaves the
                                                  output, overlaps another or is off the chroma grid */

/* ---- Pixel formats ------------------------------------------------------
 * 16-bit samples are little-endian. Chroma is sampled at its own resolution
 * at the position the format's subsampling places it (MPEG-2 siting, the
 * default of FFmpeg and GStreamer): 4:2:0 chroma sample (i, j) lies on the
 * left luma column of its 2x2 block and midway between its two rows, at
 * luma position (2i + 0.5, 2j + 1); 4:2:2 chroma (i, j) on luma pixel 2i of
 * row j, at (2i + 0.5, j + 0.5). A W x H frame has chroma planes of
 * (W+1)/2 samples a row, and (H+1)/2 rows for 4:2:0, H for 4:2:2. 4:4:4
 * and RGB formats have no subsampling; the three planes of a 4:4:4 source
 * share one stride. Alpha is corrected like any other sample. */
#define WRPC_FORMAT_I420     1  /* planes Y, U, V */
#define WRPC_FORMAT_YV12     2  /* planes Y, V, U in memory; planeU still points at U, planeV at V */
#define WRPC_FORMAT_NV12     3  /* Y, then one plane of interleaved pairs U, V (planeU) */
#define WRPC_FORMAT_NV21     4  /* Y, then one plane of interleaved pairs V, U (planeU) */
#define WRPC_FORMAT_NV16     5  /* 4:2:2: Y, then one plane of pairs U, V, a pair row per luma row */
#define WRPC_FORMAT_I422     6  /* 4:2:2: planes Y, U, V */
#define WRPC_FORMAT_I444     7  /* 4:4:4: planes Y, U, V */
#define WRPC_FORMAT_YUY2     8  /* 4:2:2 packed in one plane: Y0 U Y1 V for each two pixels */
#define WRPC_FORMAT_UYVY     9  /* 4:2:2 packed in one plane: U Y0 V Y1 */
#define WRPC_FORMAT_GRAY8   10  /* one plane of 8-bit samples */
#define WRPC_FORMAT_RGB24   11  /* one plane, bytes R G B */
#define WRPC_FORMAT_BGR24   12  /* one plane, bytes B G R (OpenCV's order) */
#define WRPC_FORMAT_RGBA    13  /* one plane, bytes R G B A */
#define WRPC_FORMAT_BGRA    14  /* one plane, bytes B G R A */
#define WRPC_FORMAT_ARGB    15  /* one plane, bytes A R G B */
#define WRPC_FORMAT_ABGR    16  /* one plane, bytes A B G R */
#define WRPC_FORMAT_P010    17  /* NV12 of 16-bit samples, 10 bits in the top of each (low 6 zero) */
#define WRPC_FORMAT_I420_10 18  /* I420 of 16-bit samples, 10 bits in the bottom of each */
#define WRPC_FORMAT_I422_10 19  /* I422 of 16-bit samples, 10 bits in the bottom */
#define WRPC_FORMAT_I444_10 20  /* I444 of 16-bit samples, 10 bits in the bottom */
#define WRPC_FORMAT_GRAY16  21  /* one plane of 16-bit samples */
#define WRPC_FORMAT_RGB48   22  /* one plane, 16-bit samples R G B (16-bit pictures) */
#define WRPC_FORMAT_RGBA64  23  /* one plane, 16-bit samples R G B A */
#define WRPC_FORMAT_COUNT   24  /* one past the last format number */

/* One frame, or (with null planes) the geometry of one. Strides are in
 * bytes and may be negative (the plane pointer then points at the top row).
 * Formats of one plane (packed and grey) use planeY and strideY only,
 * semi-planar ones planeY and planeU; WRPC_PlaneSize gives each plane's
 * row bytes and rows. */
typedef struct WRPCImage {
    int32_t format;   /* WRPC_FORMAT_* */
    int32_t width;    /* pixels */
    int32_t height;   /* pixels */
    int32_t strideY;  /* bytes from one row of plane 0 (luma, or the packed pixels) to the next */
    int32_t strideU;  /* bytes from one U row (semi-planar: pair row) to the next */
    int32_t strideV;  /* bytes from one V row to the next; a source's must equal strideU; unused by
                         semi-planar and one-plane formats */
    uint8_t *planeY;  /* top-left luma sample, or the top-left pixel of a one-plane format */
    uint8_t *planeU;  /* top-left U sample; semi-planar: top-left byte of the pair plane */
    uint8_t *planeV;  /* top-left V sample */
} WRPCImage;

/* ---- Lens ------------------------------------------------------------- */
#define WRPC_LENS_EQUIDISTANT    0  /* r = f * theta */
#define WRPC_LENS_EQUISOLID      1  /* r = 2f * sin(theta / 2) */
#define WRPC_LENS_ORTHOGRAPHIC   2  /* r = f * sin(theta), fields of view up to 180 */
#define WRPC_LENS_STEREOGRAPHIC  3  /* r = 2f * tan(theta / 2) */
#define WRPC_LENS_KANNALA_BRANDT 4  /* OpenCV's fisheye model (cv::fisheye), see fx..k */
#define WRPC_LENS_DOUBLE_SPHERE  5  /* double sphere (Usenko, Demmel and Cremers 2018): xi, alpha */
#define WRPC_LENS_EXTENDED_UNIFIED 6 /* extended unified (Khomutenko et al. 2016): alpha, beta */
#define WRPC_LENS_UNIFIED        7  /* unified (Mei and Rives 2007): xi, radial-tangential k[0], k[1],
                                       tangential */
#define WRPC_LENS_FOV            8  /* field-of-view model (Devernay and Faugeras 2001): omegaRadians */
#define WRPC_LENS_POLYNOMIAL     9  /* polynomial model (Scaramuzza et al. 2006): polynomial, affine */

/* The four classic projections take the image circle (centre, radius) and
 * the field of view it covers, which fixes f: r(fovDegrees / 2) = radius.
 * The calibrated models take their parameters as their authors and the
 * calibration tools give them, with cx, cy in OpenCV's convention (pixel
 * centres on integers, counted from 0); rays more than fovDegrees / 2 off
 * the axis miss. With (x, y, z) a ray (z along the lens axis), n = |ray|,
 * and the position u = fx (mx + skew my) + cx, v = fy my + cy:
 *   Kannala-Brandt: theta = atan2(|(x, y)|, z),
 *     theta_d = theta (1 + k[0] theta^2 + k[1] theta^4 + k[2] theta^6 + k[3] theta^8),
 *     (mx, my) = theta_d (x, y) / |(x, y)|.
 *   Double sphere: d2 = |(x, y, xi n + z)|, (mx, my) = (x, y) / (alpha d2 + (1 - alpha)(xi n + z));
 *     alpha in [0, 1], xi in [-1, 1].
 *   Extended unified: d = sqrt(beta (x^2 + y^2) + z^2), (mx, my) = (x, y) / (alpha d + (1 - alpha) z);
 *     alpha in [0, 1], beta > 0.
 *   Unified: (x, y) / (z + xi n), xi >= 0, then radial-tangential distortion with
 *     r^2 = mx^2 + my^2: mx (1 + k[0] r^2 + k[1] r^4) + 2 p1 mx my + p2 (r^2 + 2 mx^2), and
 *     my (1 + k[0] r^2 + k[1] r^4) + p1 (r^2 + 2 my^2) + 2 p2 mx my (p1, p2 = tangential).
 *     xi = 0 is the pinhole camera of the same distortion.
 *   FOV: (mx, my) = atan2(2 tan(omega / 2) |(x, y)|, z) / omega (x, y) / |(x, y)|; omega in (0, pi).
 *   Polynomial (the toolbox's own frame, x along rows, z out of the lens's back): a sensor point
 *     (a, b) at rho = |(a, b)| sees the ray (b, a, -(a0 + a1 rho + ... + a7 rho^7)) in this
 *     library's axes, and lies at column cx + b + e a, row cy + d b + c a (affine c, d, e). Rays go
 *     to sensor points through rho = q0 + q1 t + q2 t^2 + ... with t = theta - 90 degrees in
 *     radians (inversePolynomial q; all zero: found at configuration by iterating the polynomial).
 *     a0 < 0, c - d e > 0.
 * A field beyond what a model projects one to one is refused
 * (WRPC_ERR_LENS_FIELD_OF_VIEW). */
typedef struct WRPCLens {
    int32_t projection;   /* WRPC_LENS_*; default equidistant */
    int32_t reserved;     /* keeps the doubles aligned; set to 0 */
    double centerX;       /* image circle centre, source pixels; default width / 2 */
    double centerY;       /* default height / 2 */
    double radius;        /* image circle radius, source pixels; default min(width, height) / 2 */
    double fovDegrees;    /* field of view the lens covers, in (0, 360); default 180 */
    double fx, fy;        /* focal lengths of the calibrated models, pixels; default radius / (pi / 2) */
    double cx, cy;        /* principal point of the calibrated models, OpenCV pixels; default centre - 0.5 */
    double skew;          /* Kannala-Brandt and unified skew (cv::fisheye's alpha); default 0 */
    double k[4];          /* Kannala-Brandt k1..k4; unified radial k1, k2 (k[2], k[3] unused); default 0 */
    double xi;            /* double sphere and unified xi; default 0 */
    double alpha;         /* double sphere and extended unified alpha; default 0 */
    double beta;          /* extended unified beta; default 1 */
    double omegaRadians;  /* FOV omega, radians; default pi / 2 */
    double tangential[2]; /* unified tangential p1, p2; default 0 */
    double affine[3];     /* polynomial c, d, e; default 1, 0, 0 */
    double polynomial[8]; /* polynomial a0..a7 (sensor pixels); default 0 */
    double inversePolynomial[20]; /* polynomial q0..q19 (sensor pixels per radian^i); default 0 */
} WRPCLens;

/* ---- View ------------------------------------------------------------- */
/* Views through the lens are numbered from 0 up and stay below 100, so that
 * a new kind takes the next number; WRPC_VIEW_MODE sits apart, at 100. (This
 * ABI is young: earlier builds gave WRPC_VIEW_MODE the 3 that the next view
 * kind needs. Callers that use the names need only be rebuilt.) */
#define WRPC_VIEW_FLAT        0  /* rectilinear, as a pinhole camera sees */
#define WRPC_VIEW_EQUIRECT    1  /* longitude and latitude linear in x and y */
#define WRPC_VIEW_CYLINDRICAL 2  /* longitude linear in x, tan(latitude) linear in y */
#define WRPC_VIEW_MODE      100  /* one of the eighteen correction modes of wrp.h, maps identical to
                                    that library's; reads mode..panDegrees, ignores the lens; 8-bit
                                    4:2:0 formats only (I420, YV12, NV12, NV21) */

#define WRPC_MOUNT_FORWARD 0  /* the lens axis is the view's origin */
#define WRPC_MOUNT_CEILING 1  /* the lens looks down: pitch 0 is the horizon, yaw 0 faces the
                                 top of the fisheye picture */
#define WRPC_MOUNT_FLOOR   2  /* the lens looks up: pitch 0 is the horizon, yaw 0 faces the
                                 bottom of the fisheye picture */

/* Field of view ranges: flat, each in (0, 180); equirect, horizontal in
 * (0, 360] and vertical in (0, 180]; cylindrical, horizontal in (0, 360]
 * and vertical in (0, 180).
 *
 * The elevation slides the output window up (positive) or down without
 * turning the sphere: its centre row shows that latitude, measured in the
 * frame that yaw, pitch, roll and the mount give. A ceiling camera's horizon
 * panorama is an equirect view with hfov 360, vfov 80 and elevation -40: the
 * band from the horizon down to 80 degrees below it, the horizon straight
 * along the top row. Ranges: equirect, |elevation| + vfov / 2 <= 90; flat and
 * cylindrical, elevation in (-90, 90), where the picture plane (or cylinder)
 * stays upright and the window slides on it, as with a shifted lens: vertical
 * lines stay vertical and parallel, and vfov is that of the unshifted
 * window. Pitch, by contrast, turns the view (a flat view pitched down makes
 * verticals converge, an equirect one bends the horizon into a wave). */
typedef struct WRPCView {
    int32_t kind;          /* WRPC_VIEW_*; default flat */
    int32_t mount;         /* WRPC_MOUNT_*; default forward */
    double yawDegrees;     /* default 0 */
    double pitchDegrees;   /* default 0 */
    double rollDegrees;    /* default 0 */
    double hfovDegrees;    /* horizontal field of view; default 90 */
    double vfovDegrees;    /* vertical field of view; 0 (the default) gives square output pixels */
    double elevationDegrees; /* latitude of the output's centre row, up positive; default 0 */

    /* WRPC_VIEW_MODE only. Every field is read as given (none has a
     * "default" value): WRPC_DefaultModeView fills them with the mode's
     * defaults for the source. */
    int32_t mode;               /* 0..17: 0-2 panorama, 3-5 two half-turn strips, 6-8 row chord,
                                   9-11 radial, 12-14 aimed at a view point, 15-17 aimed by tilt and pan */
    int32_t centerX;            /* fisheye circle centre x, source pixels (modes 0-11) */
    int32_t centerY;            /* fisheye circle centre y, source pixels (modes 0-11) */
    int32_t radius;             /* fisheye circle radius, source pixels (modes 0-11) */
    int32_t radialScalePercent; /* depth of the panorama ring, strength of the radial correction, percent
                                   (modes 0-5, 9-11) */
    int32_t zoomPercent;        /* magnification, percent (every mode) */
    int32_t rotation;           /* panorama turn in units of 1/6.28 radian (modes 0-5) */
    float viewXPercent;         /* view point x, percent of the width from the left (modes 12-14) */
    float viewYPercent;         /* view point y, percent of the height from the top (modes 12-14) */
    float tiltDegrees;          /* tilt from the lens axis, degrees (modes 15-17) */
    float panDegrees;           /* pan about the lens axis, degrees (modes 15-17) */
    int32_t reserved;           /* keeps the record a multiple of 8 bytes; set to 0 */
} WRPCView;

/* ---- Sampling --------------------------------------------------------- */
#define WRPC_INTERP_NEAREST  0  /* the source sample whose pixel holds the position */
#define WRPC_INTERP_BILINEAR 1  /* the 2x2 neighbourhood, weights of 1/1024; at the image circle
                                   of the four classic lenses only the samples whose centres lie
                                   inside it weigh (no dark ring at the rim) */
#define WRPC_INTERP_BICUBIC  2  /* the 4x4 neighbourhood, Keys's cubic (a = -0.5); weights of 1/16384
                                   at positions of 1/1024 */
#define WRPC_INTERP_LANCZOS3 3  /* the 6x6 neighbourhood, Lanczos with 3 lobes, weights normalised;
                                   the two sharper kernels blend bilinearly where their neighbourhood
                                   would reach past the frame's edge or the image circle, and serve
                                   single views (a layout's views take nearest or bilinear) */

/* Antialiasing: where a view shrinks the picture, each output sample is the
 * average of the source over its footprint rather than one sample of the
 * kernel. The view shrinks at an output sample when its footprint (the
 * source area its pixel covers, from the map's derivatives at configuration)
 * spans more than one source sample along the source's rows or columns (its
 * extent along an axis, e = sqrt(a^2 + b^2) for the source steps a and b of
 * one output step across and down); the sample is then the average of the
 * source over a box about its centre, sqrt(e^2 - 1) wide along each axis
 * (the source samples' own pixels make up the rest of the footprint's
 * spread; 1 to 15 source samples), each source sample weighed by the share
 * of it the box covers, in 1/64 of a pixel. Elsewhere, where the box
 * would leave the image circle (or the frame), and where the view shows the
 * fill, the interpolation applies. Luma and chroma each have their own
 * footprints, at their own resolution. The records take 8 bytes per luma
 * and per chroma map entry (12 per output pixel of the capacity), taken at
 * WRPC_Create. Lens views only: layouts
 * and WRPC_VIEW_MODE views refuse WRPC_ANTIALIAS_ON (WRPC_ERR_SAMPLING) and
 * take WRPC_ANTIALIAS_AUTO as off. */
#define WRPC_ANTIALIAS_OFF  0  /* one kernel sample per output sample */
#define WRPC_ANTIALIAS_ON   1  /* antialiased where the view shrinks, whatever the interpolation */
#define WRPC_ANTIALIAS_AUTO 2  /* on for bilinear and the sharper interpolations, off for nearest (the
                                  default of WRPC_DefaultSampling) */

/* The fill colour is in the format's own samples and units: Y, U, V for YUV
 * formats, R, G, B for RGB ones (alpha opaque), fillY alone for grey; each
 * in 0..255 for 8-bit formats, 0..1023 for 10-bit ones (P010 too) and
 * 0..65535 for the 16-bit ones. It defaults to video-range black (16, 128, 128):
 * camera and video YUV is limited range almost always, where Y = 0 lies
 * below black. WRPC_DefaultFormatSampling gives each format's black. */
typedef struct WRPCSampling {
    int32_t interpolation; /* WRPC_INTERP_*; default nearest */
    int32_t fillY;         /* Y, R or grey; default 16 */
    int32_t fillU;         /* U or G; default 128 */
    int32_t fillV;         /* V or B; default 128 */
    int32_t antialias;     /* WRPC_ANTIALIAS_*; default WRPC_ANTIALIAS_AUTO */
} WRPCSampling;

/* Opaque handle. */
typedef struct WRPCHandle WRPCHandle;

/* ---- Defaults, names, version ------------------------------------------ */

/* Equidistant, 180 degrees, the circle centred on a srcWidth x srcHeight
 * frame touching its shorter sides; the Kannala-Brandt fields describe the
 * same lens (k = 0). Codes: WRPC_ERR_NULL, WRPC_ERR_SIZE. */
WRPC_API int32_t WRPC_CALL WRPC_DefaultLens(WRPCLens *lens, int32_t srcWidth, int32_t srcHeight);

/* Flat, forward mount, looking along the lens axis, 90 degrees wide, square
 * pixels; the mode fields zero. Codes: WRPC_ERR_NULL. */
WRPC_API int32_t WRPC_CALL WRPC_DefaultView(WRPCView *view);

/* A WRPC_VIEW_MODE view of `mode` with that mode's default parameters for a
 * srcWidth x srcHeight source (those wrp.h's -1 values stand for); the other
 * fields as WRPC_DefaultView. Codes: WRPC_ERR_NULL, WRPC_ERR_VIEW, WRPC_ERR_SIZE. */
WRPC_API int32_t WRPC_CALL WRPC_DefaultModeView(WRPCView *view, int32_t mode, int32_t srcWidth,
                                               int32_t srcHeight);

/* Nearest, fill (16, 128, 128), antialiasing WRPC_ANTIALIAS_AUTO. Codes: WRPC_ERR_NULL. */
WRPC_API int32_t WRPC_CALL WRPC_DefaultSampling(WRPCSampling *sampling);

/* Nearest, antialiasing WRPC_ANTIALIAS_AUTO, and the black of `format` in its units: video-range black for
 * YUV formats ((16, 128, 128), in 10-bit units (64, 512, 512)), 0 for RGB
 * and grey. Codes: WRPC_ERR_NULL, WRPC_ERR_FORMAT. */
WRPC_API int32_t WRPC_CALL WRPC_DefaultFormatSampling(WRPCSampling *sampling, int32_t format);

/* The geometry of a tightly packed width x height frame of `format`: every
 * stride the row bytes of its plane, null planes. Codes: WRPC_ERR_NULL,
 * WRPC_ERR_FORMAT, WRPC_ERR_SIZE (a side not positive, or a row beyond
 * INT32_MAX bytes). */
WRPC_API int32_t WRPC_CALL WRPC_DefaultImage(WRPCImage *image, int32_t format, int32_t width,
                                            int32_t height);

/* The bytes one row of plane 0, 1 or 2 (Y, U, V) of an image's format and
 * size holds, and its rows; 0 and 0 for a plane the format does not use.
 * Codes: WRPC_ERR_NULL, WRPC_ERR_FORMAT, WRPC_ERR_SIZE (a side not
 * positive), WRPC_ERR_ROWS (a plane outside 0..2). */
WRPC_API int32_t WRPC_CALL WRPC_PlaneSize(const WRPCImage *image, int32_t plane, int32_t *rowBytes,
                                         int32_t *rows);

/* "WRPC_ERR_VIEW" for WRPC_ERR_VIEW, "WRPC_OK", or "unknown status". */
WRPC_API const char *WRPC_CALL WRPC_StatusName(int32_t status);
/* One English sentence saying what the status means. */
WRPC_API const char *WRPC_CALL WRPC_StatusMessage(int32_t status);

/* (major << 16) | (minor << 8) | patch, and the same as "major.minor.patch". */
WRPC_API uint32_t WRPC_CALL WRPC_Version(void);
WRPC_API const char *WRPC_CALL WRPC_VersionString(void);

/* Splits `height` output rows into `bandCount` bands for WRPC_BuildRows and
 * WRPC_CorrectRows: every band starts on an even row and all but the last
 * have an even height; bands may be empty when there are more bands than
 * row pairs. Codes: WRPC_ERR_NULL, WRPC_ERR_ROWS (band outside 0..bandCount-1,
 * bandCount < 1 or height < 0). */
WRPC_API int32_t WRPC_CALL WRPC_BandRows(int32_t height, int32_t bandCount, int32_t band,
                                        int32_t *firstRow, int32_t *rowCount);

/* The output size that suits a view of a srcWidth x srcHeight source, for
 * callers that let the view choose: with side = min(srcWidth, srcHeight),
 * modes 0-2 (panoramas) give 2 side x side / 2, modes 3-5 (two stacked
 * half-turn strips) 3 side / 2 x 3 side / 4, and every other mode and the
 * flat, equirectangular and cylindrical views the source's own size; each
 * side then rounded down to even, and at least 2. The view's kind and, for
 * WRPC_VIEW_MODE, its mode are read; nothing else. On failure the outputs
 * are left untouched. Codes: WRPC_ERR_NULL, WRPC_ERR_VIEW (unknown kind, or
 * a mode outside 0..17), WRPC_ERR_SIZE (a source side not positive, or an
 * output side beyond INT32_MAX). */
WRPC_API int32_t WRPC_CALL WRPC_DefaultOutputSize(const WRPCView *view, int32_t srcWidth,
                                                 int32_t srcHeight, int32_t *dstWidth,
                                                 int32_t *dstHeight);

/* The widest field of view, in degrees, over which the lens's parameters
 * project rays one to one (360 where every ray has its own position; the
 * classic projections: 360, orthographic 180), less 1e-6 degrees where the
 * model's own limit is open. fovDegrees is not read. Codes: WRPC_ERR_NULL,
 * WRPC_ERR_LENS, WRPC_ERR_NOT_FINITE, WRPC_ERR_LENS_PARAMETERS. */
WRPC_API int32_t WRPC_CALL WRPC_LensFieldLimit(const WRPCLens *lens, double *fovDegrees);

/* ---- Handle ------------------------------------------------------------ */

/* Creates a handle whose maps hold outputs up to capacityWidth x
 * capacityHeight. On failure *handleOut is left untouched. Codes:
 * WRPC_ERR_NULL, WRPC_ERR_CAPACITY, WRPC_ERR_HEAP. */
WRPC_API int32_t WRPC_CALL WRPC_Create(int32_t capacityWidth, int32_t capacityHeight,
                                      WRPCHandle **handleOut);

/* Releases a handle; null is accepted. */
WRPC_API void WRPC_CALL WRPC_Destroy(WRPCHandle *handle);

/* Checks everything and builds the maps for frames of geometry `src`
 * corrected to `dst` (plane pointers are not read; src->format and
 * dst->format must be equal). `lens` may be null for a WRPC_VIEW_MODE view.
 * Codes: WRPC_ERR_NULL, _FORMAT, _STRIDE, _SIZE, _OUTPUT_EXCEEDS_CAPACITY,
 * _OFFSET_RANGE, _LENS, _NOT_FINITE, _LENS_FIELD_OF_VIEW, _RADIUS,
 * _FOCAL_LENGTH, _DISTORTION, _VIEW, _VIEW_FIELD_OF_VIEW, _ELEVATION, _SAMPLING. */
WRPC_API int32_t WRPC_CALL WRPC_Configure(WRPCHandle *handle, const WRPCImage *src,
                                         const WRPCImage *dst, const WRPCLens *lens,
                                         const WRPCView *view, const WRPCSampling *sampling);

/* WRPC_Configure without building the maps: every output row shows the fill
 * colour until WRPC_BuildRows builds it. (WRPC_VIEW_MODE views are built
 * whole here; WRPC_BuildRows then has nothing left to do.) Same codes. */
WRPC_API int32_t WRPC_CALL WRPC_Prepare(WRPCHandle *handle, const WRPCImage *src,
                                       const WRPCImage *dst, const WRPCLens *lens,
                                       const WRPCView *view, const WRPCSampling *sampling);

/* Builds the maps of output rows firstRow .. firstRow + rowCount - 1 (luma
 * and their chroma rows). Disjoint bands may be built on several threads at
 * once. Codes: WRPC_ERR_NULL, WRPC_ERR_NOT_CONFIGURED, WRPC_ERR_ROWS. */
WRPC_API int32_t WRPC_CALL WRPC_BuildRows(WRPCHandle *handle, int32_t firstRow, int32_t rowCount);

/* Corrects one frame: src and dst must have the configured format, sizes
 * and source strides (any output strides at least a row long). Codes:
 * WRPC_ERR_NULL (also for a null plane), _NOT_CONFIGURED, _FORMAT, _STRIDE,
 * _GEOMETRY_MISMATCH. */
WRPC_API int32_t WRPC_CALL WRPC_Correct(const WRPCHandle *handle, const WRPCImage *src,
                                       const WRPCImage *dst);

/* Corrects output rows firstRow .. firstRow + rowCount - 1 only, with the
 * chroma rows of their 2x2 blocks (4:2:0); bands as for WRPC_BuildRows. No other
 * output byte is written. Every plane is touched by a non-empty band, so a
 * null plane is refused with WRPC_ERR_NULL. Codes: those of WRPC_Correct
 * and WRPC_ERR_ROWS. */
WRPC_API int32_t WRPC_CALL WRPC_CorrectRows(const WRPCHandle *handle, const WRPCImage *src,
                                           const WRPCImage *dst, int32_t firstRow,
                                           int32_t rowCount);

/* ---- Layouts ----------------------------------------------------------- */
/* One handle can show several lens views side by side: a layout gives each
 * view its own settings, its interpolation and its rectangle in the output.
 * The maps of every view are built into the one set of maps, so a frame is
 * still one pass of the copy kernels over the whole output; the output's
 * parts no rectangle covers show the fill colour. Every rectangle shows
 * exactly what a single view of the same settings, configured at the
 * rectangle's size, shows (byte for byte). WRPC_VIEW_MODE views are refused
 * in layouts (WRPC_ERR_VIEW), and so are the point calls on a layout
 * handle; WRPC_SourcePositions gives each rectangle's positions.
 *
 * Rectangles may not overlap. Where a format's chroma is subsampled, a
 * rectangle lies on whole chroma samples: x and width even for 4:2:0 and
 * 4:2:2, y and height too for 4:2:0, but for a width or height that ends at
 * the output's odd right or bottom edge. Others are refused, not rounded.
 *
 * Re-aiming one view rebuilds only its rectangle: WRPC_AimView, or
 * WRPC_PrepareView and then WRPC_BuildViewRows in bands on the caller's
 * threads (the rectangle shows fill until built). Bands of one view may be
 * built at once; two views may not be built at once (rows they share carry
 * one span). Nothing may correct through the handle meanwhile: re-aim
 * between frames, or keep two handles as above. */
#define WRPC_MAX_VIEWS 16

typedef struct WRPCLayoutView {
    WRPCView view;         /* a flat, equirect or cylindrical view; default WRPC_DefaultView's */
    int32_t interpolation; /* WRPC_INTERP_*; default nearest */
    int32_t x;             /* the rectangle's left column in the output, pixels; default 0 */
    int32_t y;             /* its top row; default 0 */
    int32_t width;         /* pixels, positive */
    int32_t height;        /* pixels, positive */
    int32_t reserved;      /* set to 0 */
} WRPCLayoutView;

/* WRPC_Configure for a layout of viewCount views: every check of
 * WRPC_Configure, each view's against its rectangle's size, then the
 * rectangles', then every view's maps built. The sampling gives the fill;
 * its interpolation is not read (each view has its own). A nearest view in
 * a layout with a bilinear one is copied through the bilinear kernels with
 * weights that take one sample whole, which gives the nearest bytes (of
 * P010 the ten bits the format holds; the six low bits, zero in the format,
 * read as zero).
 * Codes: those of WRPC_Configure and WRPC_ERR_LAYOUT. */
WRPC_API int32_t WRPC_CALL WRPC_ConfigureLayout(WRPCHandle *handle, const WRPCImage *src,
                                               const WRPCImage *dst, const WRPCLens *lens,
                                               const WRPCLayoutView *views, int32_t viewCount,
                                               const WRPCSampling *sampling);
/* WRPC_ConfigureLayout without building the maps; WRPC_BuildRows then
 * builds every view's part of a band of output rows. Same codes. */
WRPC_API int32_t WRPC_CALL WRPC_PrepareLayout(WRPCHandle *handle, const WRPCImage *src,
                                             const WRPCImage *dst, const WRPCLens *lens,
                                             const WRPCLayoutView *views, int32_t viewCount,
                                             const WRPCSampling *sampling);
/* Gives view `viewIndex` of a layout new settings (its rectangle and
 * interpolation stay) and builds its rectangle's maps; the other views'
 * maps are not touched. A refusal leaves the handle as it was. Codes:
 * WRPC_ERR_NULL, _NOT_CONFIGURED, _LAYOUT (not a layout, or an index outside
 * it), and the view's codes of WRPC_Configure. */
WRPC_API int32_t WRPC_CALL WRPC_AimView(WRPCHandle *handle, int32_t viewIndex, const WRPCView *view);
/* WRPC_AimView without the build: the rectangle shows fill until
 * WRPC_BuildViewRows builds it. Same codes. */
WRPC_API int32_t WRPC_CALL WRPC_PrepareView(WRPCHandle *handle, int32_t viewIndex, const WRPCView *view);
/* Builds rows firstRow .. firstRow + rowCount - 1 of view viewIndex's
 * rectangle, counted from its top row (bands as WRPC_BandRows gives them for
 * the rectangle's height). Codes: WRPC_ERR_NULL, _NOT_CONFIGURED, _LAYOUT,
 * _ROWS. */
WRPC_API int32_t WRPC_CALL WRPC_BuildViewRows(WRPCHandle *handle, int32_t viewIndex, int32_t firstRow,
                                             int32_t rowCount);

/* ---- Image circle ------------------------------------------------------ */

/* Where a circular fisheye's picture lies in its frame. */
typedef struct WRPCCircle {
    double centerX;    /* source pixels (pixel i covers [i, i+1)), as WRPCLens.centerX */
    double centerY;
    double radius;     /* source pixels, as WRPCLens.radius */
    double confidence; /* 0..1: the share of the rim's directions inside the frame whose edge
                          lies on the circle (within 1.5 pixels); a found circle has at least 0.25 */
} WRPCCircle;

/* Finds the image circle of a circular fisheye in one or more frames of one
 * camera: frameCount frames of one format (any WRPC_FORMAT_), size and
 * stride, of which only the brightness is read (luma; green of RGB
 * formats). At each point the brightest frame counts, so a rim dark in one
 * frame may show in another. The circle is the outermost edge with a flat
 * dark surround beyond it; it may lie off centre and be cut by the frame's
 * edges (a 16:9 camera's circle cut at the top and bottom), the surround may
 * be dark grey rather than black, the picture dark, vignetted, noisy or
 * compressed. WRPC_ERR_NO_CIRCLE refuses frames with no such surround (a
 * perspective picture, a full-frame fisheye whose circle lies beyond the
 * frame) or too little rim inside them; the circle is not guessed. Only the
 * plane that holds the brightness is read, and it may be the only one given.
 * Nothing is allocated: the work runs in under 48 KiB of the caller's stack,
 * and any number of threads may detect at once. On failure *circle is left
 * untouched. Codes: WRPC_ERR_NULL (circle, frames or the plane read),
 * WRPC_ERR_FORMAT (unknown, or frames of two formats), WRPC_ERR_SIZE
 * (frameCount not 1..64, a side below 32 or beyond WRPC_MAX_SIDE),
 * WRPC_ERR_STRIDE (the plane's stride shorter than its row),
 * WRPC_ERR_GEOMETRY_MISMATCH (frames of two sizes or strides),
 * WRPC_ERR_NO_CIRCLE. */
WRPC_API int32_t WRPC_CALL WRPC_DetectCircle(const WRPCImage *frames, int32_t frameCount,
                                            WRPCCircle *circle);

/* The source positions output row `row` shows: for each of its pixels the
 * source luma position x[i], y[i] in this library's convention (pixel i
 * covers [i, i+1)), or NaN in both where the view shows the fill. A lens
 * view gives the positions its maps were built from; a mode view the centre
 * of the sample its maps copy. x and y hold the output's width. Codes:
 * WRPC_ERR_NULL, WRPC_ERR_NOT_CONFIGURED, WRPC_ERR_ROWS (a row outside the
 * output). */
WRPC_API int32_t WRPC_CALL WRPC_SourcePositions(const WRPCHandle *handle, int32_t row, float *x, float *y);

/* ---- Points without maps ---------------------------------------------- */
/* For a handle configured with a flat, equirect or cylindrical view. Points
 * are (x, y) pairs in luma pixels of their frame (pixel i covers [i, i+1),
 * so the centre of pixel (i, j) is (i + 0.5, j + 0.5)); rays are (x, y, z)
 * unit vectors in the lens's frame (x right and y down in the source
 * picture, z along the lens axis). A point without an answer gives NaN in
 * every component: a source point the lens does not see, a ray beyond the
 * lens's field or landing outside the source frame, an output point whose
 * ray misses, a source point outside the view. The arrays may not overlap.
 * Codes: WRPC_ERR_NULL, WRPC_ERR_NOT_CONFIGURED, WRPC_ERR_VIEW (a
 * WRPC_VIEW_MODE view), WRPC_ERR_SIZE (count < 0). */

/* Source points -> rays (count pairs in, count triples out). */
WRPC_API int32_t WRPC_CALL WRPC_SourceToRays(const WRPCHandle *handle, const double *points,
                                            int32_t count, double *rays);
/* Rays (any length but zero) -> source points. */
WRPC_API int32_t WRPC_CALL WRPC_RaysToSource(const WRPCHandle *handle, const double *rays,
                                            int32_t count, double *points);
/* Output points -> the source points they show. At output pixel centres
 * these are the positions the maps sample (within 1/1024 pixel, the
 * bilinear weights' step). */
WRPC_API int32_t WRPC_CALL WRPC_OutputToSource(const WRPCHandle *handle, const double *points,
                                              int32_t count, double *sourcePoints);
/* Source points -> the output points that show them, NaN for a point not
 * in the view. */
WRPC_API int32_t WRPC_CALL WRPC_SourceToOutput(const WRPCHandle *handle, const double *sourcePoints,
                                              int32_t count, double *points);
/* The yaw and pitch (degrees, the configured mount's) that put the source
 * point (srcX, srcY) at the centre of the view; roll does not move the
 * centre. On failure the outputs are left untouched; a point the lens does
 * not see gives WRPC_ERR_VIEW_FIELD_OF_VIEW. */
WRPC_API int32_t WRPC_CALL WRPC_AimAtSource(const WRPCHandle *handle, double srcX, double srcY,
                                           double *yawDegrees, double *pitchDegrees);

/* ---- Layout checks ----------------------------------------------------- */
#if defined(__cplusplus)
#  define WRPC_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#  define WRPC_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#else /* C99: a negative array size fails to compile */
#  define WRPC_STATIC_ASSERT_JOIN2(a, b) a##b
#  define WRPC_STATIC_ASSERT_JOIN(a, b) WRPC_STATIC_ASSERT_JOIN2(a, b)
#  define WRPC_STATIC_ASSERT(cond, msg) \
      typedef char WRPC_STATIC_ASSERT_JOIN(wrpc_static_assert_, __LINE__)[(cond) ? 1 : -1]
#endif

WRPC_STATIC_ASSERT(sizeof(WRPCImage) == 24 + 3 * sizeof(void *), "WRPCImage is 48 bytes (36 on wasm32)");
WRPC_STATIC_ASSERT(offsetof(WRPCImage, planeY) == 24, "WRPCImage.planeY at 24");
WRPC_STATIC_ASSERT(sizeof(WRPCLens) == 408, "WRPCLens is 408 bytes");
WRPC_STATIC_ASSERT(offsetof(WRPCLens, centerX) == 8, "WRPCLens.centerX at 8");
WRPC_STATIC_ASSERT(offsetof(WRPCLens, k) == 80, "WRPCLens.k at 80");
WRPC_STATIC_ASSERT(offsetof(WRPCLens, xi) == 112, "WRPCLens.xi at 112");
WRPC_STATIC_ASSERT(offsetof(WRPCLens, inversePolynomial) == 248, "WRPCLens.inversePolynomial at 248");
WRPC_STATIC_ASSERT(sizeof(WRPCView) == 104, "WRPCView is 104 bytes");
WRPC_STATIC_ASSERT(offsetof(WRPCView, elevationDegrees) == 48, "WRPCView.elevationDegrees at 48");
WRPC_STATIC_ASSERT(offsetof(WRPCView, mode) == 56, "WRPCView.mode at 56");
WRPC_STATIC_ASSERT(offsetof(WRPCView, viewXPercent) == 84, "WRPCView.viewXPercent at 84");
WRPC_STATIC_ASSERT(sizeof(WRPCSampling) == 20, "WRPCSampling is 20 bytes");
WRPC_STATIC_ASSERT(sizeof(WRPCCircle) == 32, "WRPCCircle is 32 bytes");
WRPC_STATIC_ASSERT(sizeof(WRPCLayoutView) == 128, "WRPCLayoutView is 128 bytes");

#ifdef __cplusplus
}
#endif

#endif /* WRP_CAMERA_H */
