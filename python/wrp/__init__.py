"""Fisheye camera frames corrected to any view through precomputed lookup maps (wrp_camera).

The corrector, the mode table and the exceptions come from the extension wrp._wrp, re-exported here;
pure-Python helpers are modules of this package beside it.
"""

try:
    from wrp import _wrp
except ImportError as error:
    # python/wrp/ of the source tree holds no extension: the built package is build/python/wrp/.
    raise ImportError(f"wrp: no extension wrp._wrp beside {__file__}; import the built package "
                      "(PYTHONPATH=build/python) or an installed one") from error
from wrp._wrp import *  # noqa: F401,F403
from wrp._wrp import __version__  # noqa: F401

# The extension's classes present themselves as the package's own (repr, help, pickling).
for _value in list(globals().values()):
    if isinstance(_value, type) and _value.__module__ == _wrp.__name__:
        _value.__module__ = __name__
del _value
