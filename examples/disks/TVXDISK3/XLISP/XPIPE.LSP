;;; XPIPE.LSP - TALVEX piping routine
(defun xpipe-len (p1 p2) (distance p1 p2))
