SLIDE ELL90: 90 degree elbow
