"""Type stubs of wqcsc: colour conversion of numpy arrays with libwqcore_csc."""

from typing import Dict, Literal, Optional, Tuple, Union

import numpy as np
import numpy.typing as npt

FormatName = Literal[
    "rgba", "bgra", "argb", "abgr", "rgb24", "bgr24", "nv12", "nv21", "yuv420p", "i420",
    "yuyv422", "uyvy422", "yvyu422", "yuv422p", "nv16", "yuv444p", "nv24", "gray",
]
MatrixName = Literal["bt601", "bt709", "bt2020"]
RangeName = Literal["full", "pc", "limited", "tv"]
ChromaName = Literal["topleft", "center", "average", "left"]
UpsamplingName = Literal["nearest", "linear"]

Array = npt.NDArray[np.uint8]
Frame = Union[Array, Tuple[Array, ...]]

MATRICES: Dict[str, int]
RANGES: Dict[str, int]
CHROMAS: Dict[str, int]
UPSAMPLINGS: Tuple[str, ...]

class Error(ValueError):
    """A conversion the library refused; code is its WQCSC_E_* code."""
    code: int
    def __init__(self, code: int, message: str) -> None: ...

def convert(
    src: Frame,
    src_format: Union[FormatName, str],
    dst_format: Union[FormatName, str],
    *,
    matrix: Union[MatrixName, str] = "bt601",
    range: Union[RangeName, str] = "full",
    chroma: Union[ChromaName, str] = "topleft",
    upsampling: Union[UpsamplingName, str] = "nearest",
    threads: int = 0,
    out: Optional[Frame] = None,
) -> Frame:
    """Converts a frame from src_format to dst_format; returns out, or new arrays."""
    ...

def empty(format: Union[FormatName, str], width: int, height: int) -> Frame:
    """An uninitialised frame as convert() returns it: for out=."""
    ...

def planes(frame: Frame, format: Union[FormatName, str]) -> Tuple[Array, ...]:
    """The plane arrays (views, no copy) of a frame."""
    ...

def formats() -> Tuple[str, ...]:
    """The names of the formats the loaded library converts, any to any."""
    ...

def version() -> str:
    """The loaded libwqcore_csc's version, "MAJOR.MINOR.PATCH"."""
    ...

def kernels() -> str:
    """The kernel set the loaded library converts with."""
    ...
