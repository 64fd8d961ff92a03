# Sources of the sample files: appended to the library's lists by the folder above.
