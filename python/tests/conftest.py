# SPDX-License-Identifier: BSD-3-Clause
import os
import sys

# The reference helper beside the tests.
sys.path.insert(0, os.path.dirname(__file__))
