# SPDX-License-Identifier: BSD-3-Clause
# Sourced by the stages that build or run the GStreamer element: its
# development files, gst-launch-1.0, and the plugin sets most GStreamer users
# have installed. The element's tests are hermetic, and these stages install
# all of them to show that the machine's other plugins change nothing.
# shellcheck disable=SC2034
gst_packages=(pkg-config libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-tools
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly
  gstreamer1.0-libav gstreamer1.0-x)
