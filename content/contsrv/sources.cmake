# Sources of this folder: appended to the library's lists by the folder above.
