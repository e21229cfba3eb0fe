"""Fisheye camera frames corrected to any view through precomputed lookup maps (wrp_camera)."""

import os
from typing import Any, Literal, Sequence, Tuple, TypedDict, Union

from typing_extensions import Unpack

import numpy as np
import numpy.typing as npt

__version__: str

Samples = Union[npt.NDArray[np.uint8], npt.NDArray[np.uint16]]
Frame = Union[Samples, Tuple[Samples, ...]]
Number = Union[int, float]
Pair = Tuple[Number, Number]
Format = Literal["i420", "yv12", "nv12", "nv21", "nv16", "i422", "i444", "yuy2", "uyvy", "gray", "rgb", "bgr",
                 "rgba", "bgra", "argb", "abgr", "p010", "i420-10", "i422-10", "i444-10", "gray16",
                 "rgb48", "rgba64"]
Lens = Literal["equidistant", "equisolid", "orthographic", "stereographic", "kb", "ds", "eucm", "unified", "fov",
              "polynomial"]
View = Literal["flat", "equirect", "cylindrical"]
Mount = Literal["forward", "ceiling", "floor"]
Interpolation = Literal["nearest", "bilinear", "bicubic", "lanczos3"]

LENSES: Tuple[str, ...]
VIEWS: Tuple[str, ...]
MOUNTS: Tuple[str, ...]
INTERPOLATIONS: Tuple[str, ...]
FORMATS: Tuple[str, ...]
SETTINGS: Tuple[str, ...]

class ModeInfo(TypedDict):
    mode: int
    name: str
    family: str
    description: str
    parameters: list[str]

class Circle(TypedDict):
    center: Tuple[float, float]
    radius: float
    confidence: float

def detect_circle(frames: npt.NDArray[np.uint8] | Sequence[npt.NDArray[np.uint8]]) -> Circle:
    """The image circle of a fisheye camera in grey (H, W) or BGR (H, W, 3) frames; wrp.NoCircleError if none."""

def modes() -> list[ModeInfo]:
    """The eighteen correction modes, with the settings each reads."""

class Settings(TypedDict, total=False):
    """The settings of Corrector() and Corrector.aim(); None restores a default."""
    mode: int | str | None
    view: View | int | None  # aim(view=k): view k of a layout
    center: Pair | None
    radius: Number | None
    circle: Literal["given", "auto"] | None
    radial_scale: int | None
    zoom: int | None
    rotation: int | None
    view_point: Pair | None
    tilt: Number | None
    pan: Number | None
    lens: Lens | None
    lens_fov: Number | None
    kb: Tuple[Number, Number, Number, Number] | None
    focal: Number | Pair | None
    principal: Pair | None
    skew: Number | None
    xi: Number | None
    alpha: Number | None
    beta: Number | None
    omega: Number | None
    tangential: Pair | None
    polynomial: Number | Sequence[Number] | None
    affine: Tuple[Number, Number, Number] | None
    mount: Mount | None
    yaw: Number | None
    pitch: Number | None
    roll: Number | None
    elevation: Number | None
    fov: Number | Pair | None
    interp: Interpolation | None
    antialias: bool | Literal["on", "off", "auto", "true", "false"] | None
    fill: Tuple[int, int, int] | None
    calibration: str | os.PathLike[str] | None
    camera: str | None
    layout: Literal["none", "2x2", "1x2", "2x1", "1+3", "double-panorama"] | None
    views: str | None

def tour_view(presets: Sequence[Tuple[Number, Number, Number]], dwell: float, move: float,
              seconds: float) -> dict[str, float]:
    """A tour's {yaw, pitch, fov} at `seconds`: presets (yaw, pitch, fov) held, then eased moves."""

class Corrector:
    """Corrects fisheye frames to a view through precomputed maps (see help(wrp.Corrector))."""

    def __init__(
        self,
        source_size: Tuple[int, int],
        output_size: Tuple[int, int] | None = None,
        *,
        format: Format | None = None,
        threads: int = 1,
        capacity: Tuple[int, int] | None = None,
        **settings: Unpack[Settings],
    ) -> None: ...
    def __call__(self, frame: Frame | Sequence[Samples], *, out: Frame | None = None) -> Frame:
        """Corrects one frame; returns `out` or a new frame in the form of `frame`."""
    def aim(self, **settings: Unpack[Settings]) -> None:
        """Re-aims: the given settings change, the others keep their values (None: the default)."""
    def maps(self) -> Tuple[npt.NDArray[np.float32], npt.NDArray[np.float32]]:
        """The view's (map_x, map_y) for cv2.remap: OpenCV's pixel centres, -1 where the view shows fill."""
    def source_to_rays(self, points: npt.ArrayLike) -> npt.NDArray[np.float64]:
        """Source pixels (N x 2) -> unit lens rays (N x 3); NaN where the lens sees nothing."""
    def rays_to_source(self, rays: npt.ArrayLike) -> npt.NDArray[np.float64]:
        """Lens rays (N x 3) -> source pixels (N x 2); NaN beyond the lens or the frame."""
    def output_to_source(self, points: npt.ArrayLike) -> npt.NDArray[np.float64]:
        """Output pixels (N x 2) -> the source pixels they show; NaN for the fill."""
    def source_to_output(self, points: npt.ArrayLike) -> npt.NDArray[np.float64]:
        """Source pixels (N x 2) -> the output pixels that show them; NaN outside the view."""
    def aim_at_source(self, x: float, y: float) -> Tuple[float, float]:
        """(yaw, pitch) in degrees that centre the source pixel (x, y)."""
    @property
    def source_size(self) -> Tuple[int, int]: ...
    @property
    def output_size(self) -> Tuple[int, int]: ...
    @property
    def capacity(self) -> Tuple[int, int]: ...
    @property
    def format(self) -> Format: ...
    @property
    def threads(self) -> int: ...
    @property
    def settings(self) -> dict[str, Any]: ...
    @property
    def view_settings(self) -> list[dict[str, Any]]: ...

class Error(Exception):
    """A refusal of the camera library; subclasses are named after its statuses."""
    status: int
    status_name: str

class NullError(Error): ...
class HeapError(Error): ...
class CapacityError(Error): ...
class FormatError(Error): ...
class StrideError(Error): ...
class SizeError(Error): ...
class OutputExceedsCapacityError(Error): ...
class OffsetRangeError(Error): ...
class LensError(Error): ...
class NotFiniteError(Error): ...
class LensFieldOfViewError(Error): ...
class RadiusError(Error): ...
class FocalLengthError(Error): ...
class DistortionError(Error): ...
class ViewError(Error): ...
class ViewFieldOfViewError(Error): ...
class SamplingError(Error): ...
class GeometryMismatchError(Error): ...
class RowsError(Error): ...
class NotConfiguredError(Error): ...
class ElevationError(Error): ...
class NoCircleError(Error): ...
class LensParametersError(Error): ...
class LayoutError(Error): ...
