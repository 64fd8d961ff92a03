# Sources of the content server's operations: appended to the library's lists by the folder above.
