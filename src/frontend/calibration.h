/*
 * Calibration files read as the calibration tools write them, turned into a
 * WRPCLens of the camera library:
 *   - camera chains and camera files of the multi-camera YAML kind
 *     (cam0, cam1, ... each with camera_model pinhole / omni / ds / eucm,
 *     distortion_model equidistant / radtan / fov / none, intrinsics,
 *     distortion_coeffs, resolution);
 *   - OpenCV FileStorage YAML or XML with a fisheye K (3 x 3) and D (4);
 *   - calibration JSON with intrinsics of camera_type kb4, ds, eucm, ucm,
 *     pinhole and resolution;
 *   - ROS camera_info YAML with distortion_model equidistant.
 * The lens's field is the widest its parameters project one to one
 * (WRPC_LensFieldLimit), so that nothing the calibration can see is cut.
 */
#ifndef WRP_FRONTEND_CALIBRATION_H
#define WRP_FRONTEND_CALIBRATION_H

#include <stddef.h>
#include <stdint.h>

#include "wrp_camera.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct WRPFCalibration {
    WRPCLens lens; /* for frames of the file's resolution */
    int32_t width; /* the resolution the calibration was made at; 0 x 0 if the file gives none */
    int32_t height;
    char kind[32];   /* "camera chain", "opencv", "json", "camera_info" */
    char camera[64]; /* the camera read: "cam0", ..., or the file's camera name */
} WRPFCalibration;

#define WRPF_CALIBRATION_OK      0
#define WRPF_CALIBRATION_SCALED  1 /* WRPF_FitCalibration changed the lens and wrote a note */
#define WRPF_CALIBRATION_REFUSED (-1)

/* Reads the calibration of `camera` ("cam0", "cam1", ...; null: the first)
 * from `path`. On failure returns WRPF_CALIBRATION_REFUSED, leaves *out
 * untouched and writes one line to `message` naming the file, the line where
 * the parser knows it, and the field: "calib.yaml:7: cam0.intrinsics: ...". */
int32_t WRPF_ReadCalibration(const char *path, const char *camera, WRPFCalibration *out, char *message,
                             size_t messageSize);

/* Fits a calibration made at width x height to a srcWidth x srcHeight source:
 *   - the same size: unchanged, WRPF_CALIBRATION_OK;
 *   - a frame scaled as a whole (each side the file's times its own factor,
 *     the two factors within 1 % of each other: a resize, not a crop): the
 *     focal lengths and principal point scaled, the principal point about
 *     the frame's top-left corner in pixel-centre terms,
 *     c' = (c + 0.5) s - 0.5; the polynomial model's coefficients scaled
 *     alike; WRPF_CALIBRATION_SCALED with a note;
 *   - no resolution in the file: unchanged, WRPF_CALIBRATION_SCALED with a
 *     note saying so;
 *   - anything else (a crop, a different aspect): WRPF_CALIBRATION_REFUSED
 *     with the reason in `note`. */
int32_t WRPF_FitCalibration(WRPFCalibration *calibration, int32_t srcWidth, int32_t srcHeight, char *note,
                            size_t noteSize);

#ifdef __cplusplus
}
#endif

#endif /* WRP_FRONTEND_CALIBRATION_H */
