# Sources of the content server: appended to the library's lists by the folder above.
